#pragma once

#include "app/RootViewController.h"

namespace platform {
class ImageView;
class Label;
} // namespace platform

// The tab-bar set's about page: the product's logo, a fixed version text and a copyright
// line. It calls no server and reads nothing stored.
class V3AboutViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3AboutViewController(QObject *parent = nullptr);

    void setNav();
    void setviews();
    void goBack();

    // Fixed on purpose: the page never reads the application's own version.
    static QString versionText();
    static QString copyrightText();

    platform::ImageView *logo() const { return m_logo; }
    platform::Label *versionLabel() const { return m_version; }
    platform::Label *copyrightLabel() const { return m_copyright; }

protected:
    void viewDidLoad() override;

private:
    platform::ImageView *m_logo = nullptr;
    platform::Label *m_version = nullptr;
    platform::Label *m_copyright = nullptr;
};
