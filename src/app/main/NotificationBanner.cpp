#include "NotificationBanner.h"

#include "platform/core/Clock.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"

#include <QEvent>

QPointer<NotificationBanner> NotificationBanner::s_current;

NotificationBanner *NotificationBanner::show(QWidget *window, const QString &text,
                                             const QColor &color, std::function<void()> completion)
{
    if (!window)
        return nullptr;
    if (s_current)
        s_current->finish();
    auto *banner = new NotificationBanner(window, text, color, std::move(completion));
    s_current = banner;
    banner->enter();
    return banner;
}

NotificationBanner *NotificationBanner::current()
{
    return s_current.data();
}

NotificationBanner::NotificationBanner(QWidget *window, const QString &text, const QColor &color,
                                       std::function<void()> completion)
    : platform::View(window)
    , m_completion(std::move(completion))
{
    setObjectName("notificationBanner");
    setBackgroundColor(color);
    QString shown = text;
    if (shown.size() > maxLength)
        shown = shown.left(maxLength) + QChar(0x2026);
    m_label = new platform::Label(this);
    m_label->setObjectName("bannerLabel");
    m_label->setTextColor(Qt::white);
    m_label->setFontSize(15);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setNumberOfLines(2);
    m_label->setText(shown);
    setGeometry(-window->width(), 0, window->width(), height);
    layOut();
    // The window turns while a banner shows; the banner follows its width.
    window->installEventFilter(this);
    raise();
    QWidget::show();
}

void NotificationBanner::layOut()
{
    const int width = parentWidget()->width();
    if (this->width() != width) {
        // Where it stands, in shares of its width: hidden, coming in, shown or going out.
        const qreal along = this->width() > 0 ? qreal(x()) / this->width() : 0;
        setGeometry(qRound(along * width), 0, width, height);
    }
    // Below the status bar's 20 points only, so the text never runs under it.
    m_label->setGeometry(10, 20, width - 20, height - 20);
}

bool NotificationBanner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        layOut();
    return platform::View::eventFilter(watched, event);
}

QString NotificationBanner::text() const
{
    return m_label->text();
}

void NotificationBanner::enter()
{
    // Falling under gravity: the distance grows with the square of the time. The width is
    // read at every step, as the window may turn on the way.
    platform::Animation::start(
        this, enterMs, [this](qreal t) { move(int(-width() + width() * t * t), 0); },
        [this] { platform::Timer::singleShot(shownMs, this, [this] { leave(); }); },
        platform::Animation::Curve::Linear);
}

void NotificationBanner::leave()
{
    if (m_leaving)
        return;
    m_leaving = true;
    platform::Animation::start(
        this, leaveMs, [this](qreal t) { move(int(width() * t * t), 0); }, [this] { finish(); },
        platform::Animation::Curve::Linear);
}

void NotificationBanner::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (s_current == this)
        s_current = nullptr;
    hide();
    auto completion = std::exchange(m_completion, {});
    deleteLater();
    if (completion)
        completion();
}
