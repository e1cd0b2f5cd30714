#pragma once

#include "TextView.h"

namespace platform {

// A text view that shows a grey hint while it is empty (the comment boxes).
class PlaceholderTextView : public TextView
{
    Q_OBJECT
public:
    explicit PlaceholderTextView(QWidget *parent = nullptr);
    PlaceholderTextView(const QRect &frame, QWidget *parent);

    void setPlaceholder(const QString &placeholder) { setPlaceholderText(placeholder); }
    QString placeholder() const { return placeholderText(); }
    void setPlaceholderColor(const QColor &color);
    QColor placeholderColor() const;
};

} // namespace platform
