#include "TextView.h"

#include "Keyboard.h"
#include "TouchTracker.h"
#include "View.h"

namespace platform {

TextView::TextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    TouchTracker::install();
    Keyboard::install();
    setProperty("velmoraForwardsTouches", true);
    setFrameShape(QFrame::NoFrame);
    // Like the phone, it starts editing when the tap ends, after the screen saw the tap begin.
    setFocusPolicy(Qt::NoFocus);
    setFont(ViewHelpers::systemFont(12));
    setTextColor(Qt::black);
    setBackgroundColor(Qt::white);
}

TextView::TextView(const QRect &frame, QWidget *parent)
    : TextView(parent)
{
    setGeometry(frame);
    if (parent)
        show();
}

void TextView::setTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void TextView::setFontSize(qreal size)
{
    setFont(ViewHelpers::systemFont(size));
}

void TextView::setBackgroundColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

} // namespace platform

namespace platform {

void TextView::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (!isReadOnly() && !hasFocus())
        setFocus(Qt::MouseFocusReason);
}

} // namespace platform
