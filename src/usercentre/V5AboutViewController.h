#pragma once

#include "app/RootViewController.h"

// The about page ("关于Velmora"): the logo, name and slogan, the two community accounts and
// the business contact address. Nothing on it reacts to a tap but the back button.
class V5AboutViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V5AboutViewController(QObject *parent = nullptr);

    void goBack();

    // The business contact shown in the third row.
    static QString businessEmail();

protected:
    void viewDidLoad() override;

private:
    void setNav();
    void setviews();
};
