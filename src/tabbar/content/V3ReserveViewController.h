#pragma once

#include "app/RootViewController.h"

// "我的活动": an empty screen with its navigation bar only; nothing opens it yet.
class V3ReserveViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3ReserveViewController(QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
};
