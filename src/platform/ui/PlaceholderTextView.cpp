/*
 * Keeps the hint colour solely in the widget's palette: the setter and the getter both use the
 * PlaceholderText role, so a palette replaced from outside also replaces the hint colour.
 */
#include "PlaceholderTextView.h"

namespace platform {

PlaceholderTextView::PlaceholderTextView(QWidget *parent)
    : TextView(parent)
{
    setPlaceholderColor(QColor(199, 199, 205));
}

PlaceholderTextView::PlaceholderTextView(const QRect &frame, QWidget *parent)
    : PlaceholderTextView(parent)
{
    setGeometry(frame);
    if (parent)
        show();
}

void PlaceholderTextView::setPlaceholderColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, color);
    setPalette(p);
}

QColor PlaceholderTextView::placeholderColor() const
{
    return palette().color(QPalette::PlaceholderText);
}

} // namespace platform
