#pragma once

#include "app/RootViewController.h"

// The activity notice page.
class V3MessViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3MessViewController(QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
};
