#pragma once

#include "app/RootViewController.h"

// The mine tab's root screen: the user's profile and what the user keeps.
class V3CenterViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3CenterViewController(QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
};
