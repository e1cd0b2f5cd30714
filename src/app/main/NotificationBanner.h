#pragma once

#include "platform/ui/View.h"

#include <QPointer>
#include <functional>

namespace platform {
class Label;
}

// The banner that shows a push message's text while the application is in front: it drops
// in from the left edge over the top of the window, stays a moment and falls out to the
// right. A new banner takes the place of one still showing.
class NotificationBanner : public platform::View
{
    Q_OBJECT
public:
    static constexpr int enterMs = 450;
    static constexpr int shownMs = 2500;
    static constexpr int leaveMs = 450;
    static constexpr int height = 64;
    // Longer texts are cut; the banner has two lines at most.
    static constexpr int maxLength = 200;

    // Shows `text` centred in white on `color` at the top of `window`; `completion` runs
    // once the banner is gone (or replaced).
    static NotificationBanner *show(QWidget *window, const QString &text, const QColor &color,
                                    std::function<void()> completion = {});
    // The banner showing now, or nullptr.
    static NotificationBanner *current();

    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NotificationBanner(QWidget *window, const QString &text, const QColor &color,
                       std::function<void()> completion);
    // Spans the window's width, keeping its place along the way in and out.
    void layOut();
    void enter();
    void leave();
    void finish();

    platform::Label *m_label = nullptr;
    std::function<void()> m_completion;
    bool m_leaving = false;
    bool m_finished = false;
    static QPointer<NotificationBanner> s_current;
};
