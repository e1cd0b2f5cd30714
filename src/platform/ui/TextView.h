#pragma once

#include <QColor>
#include <QPlainTextEdit>

namespace platform {

// The phone's text view: scrolling, editable plain text in one font and colour, without a
// frame. A press on it first reaches the screen's touchesBegan.
class TextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TextView(QWidget *parent = nullptr);
    TextView(const QRect &frame, QWidget *parent);

    QString text() const { return toPlainText(); }
    void setText(const QString &text) { setPlainText(text); }
    void setTextColor(const QColor &color);
    void setFontSize(qreal size);
    void setBackgroundColor(const QColor &color);
    void setEditable(bool editable) { setReadOnly(!editable); }
    bool isEditable() const { return !isReadOnly(); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace platform
