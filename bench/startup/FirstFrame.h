#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <chrono>
#include <cstdio>

// The first frame a start-up shows: the first paint that reaches a watched widget, or any
// widget inside it, begins the window's frame that shows it; the frame is on the screen once
// that whole paint pass has ended and the window's backing store has been flushed, which is
// when control is back in the event loop. A watched widget may never be painted itself (a
// table with an opaque background covers a screen's whole view, and Qt draws nothing under
// it), so what lies inside it counts too. Prints "first-paint <monotonic ns>" and
// "first-frame <monotonic ns>" for the two moments and ends the application.
class FirstFrame : public QObject
{
public:
    // Watches for widgets named `name`; an empty name watches every widget.
    explicit FirstFrame(const QString &name = {})
        : m_name(name)
    { }

    static qint64 monotonicNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // The lines a child prints, and how the parent reads them back (0 where one is missing).
    static constexpr const char *paintTag = "first-paint ";
    static constexpr const char *frameTag = "first-frame ";
    static qint64 readTime(const QByteArray &output, const char *tag)
    {
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith(tag))
                return line.mid(qstrlen(tag)).trimmed().toLongLong();
        }
        return 0;
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted && receiver->isWidgetType()
            && watched(static_cast<QWidget *>(receiver))) {
            m_painted = true;
            m_paintNs = monotonicNs();
            // Posted at the highest priority, it is handed out as soon as the paint pass that
            // is under way, flush included, has returned to the event loop.
            QCoreApplication::postEvent(this, new QEvent(frameShown), Qt::HighEventPriority);
        }
        return false;
    }

    bool event(QEvent *event) override
    {
        if (event->type() != frameShown)
            return QObject::event(event);
        std::printf("%s%lld\n%s%lld\n", paintTag, m_paintNs, frameTag, monotonicNs());
        std::fflush(stdout);
        QCoreApplication::exit(0);
        return true;
    }

private:
    static constexpr QEvent::Type frameShown = QEvent::Type(QEvent::User + 1);

    bool watched(const QWidget *widget) const
    {
        if (!widget->isVisible() || !widget->window()->isVisible())
            return false;
        if (m_name.isEmpty())
            return true;
        for (const QWidget *w = widget; w; w = w->parentWidget()) {
            if (w->objectName() == m_name)
                return true;
        }
        return false;
    }

    const QString m_name;
    bool m_painted = false;
    qint64 m_paintNs = 0;
};
