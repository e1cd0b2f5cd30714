#pragma once

#include "app/RootViewController.h"

// The live tab's root screen: the live show of the moment.
class V3PlayerViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3PlayerViewController(QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
};
