#pragma once

#include "app/RootViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

#include <QPointer>

// The user agreement: one tall picture ("userInfo", 320 x 3124 design units) in a vertical
// scroll view, with a close button on the right of the bar.
class V5xieyiViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V5xieyiViewController(QObject *parent = nullptr);

    void goBack();

    platform::ScrollView *scrollView() const { return m_scroll; }
    platform::ImageView *agreementView() const { return m_image; }

    static constexpr int agreementWidth = 320;
    static constexpr int agreementHeight = 3124;

protected:
    void viewDidLoad() override;

private:
    void setNav();

    QPointer<platform::ScrollView> m_scroll;
    QPointer<platform::ImageView> m_image;
};
