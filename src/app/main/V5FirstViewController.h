#pragma once

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform {
class ScrollView;
}

// The first-run guide: three full-screen pages side by side. Dragging past the end of the
// last page pushes the home feed, once; the guide stays below it in the stack.
class V5FirstViewController
    : public platform::ViewController
    , public platform::ScrollViewDelegate
{
    Q_OBJECT
public:
    explicit V5FirstViewController(QObject *parent = nullptr);

    platform::ScrollView *scrollView() const { return m_scrollView; }
    bool hasPushedHome() const { return m_pushed; }

    void scrollViewWillBeginDragging(platform::ScrollView *scrollView) override;
    void scrollViewDidScroll(platform::ScrollView *scrollView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void setviews();

    platform::ScrollView *m_scrollView = nullptr;
    bool m_pushed = false;
};
