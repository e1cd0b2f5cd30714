#pragma once

#include <QColor>
#include <QLabel>

namespace platform {

// The phone's label: one line of text by default, clipped at its frame, with a text colour,
// a background colour that may be rounded (badges) and the phone's alignment names.
// Untouchable unless made interactive, as on the phone.
class Label : public QLabel
{
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    Label(const QRect &frame, QWidget *parent);

    void setTextColor(const QColor &color);
    QColor textColor() const { return m_textColor; }

    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setCornerRadius(qreal radius);

    // System font of the given size in points (font sizes are not scaled by the design rule).
    void setFontSize(qreal size, bool bold = false);

    // 1 = one line (default); 0 = as many lines as the text needs (word wrap).
    void setNumberOfLines(int lines);
    int numberOfLines() const { return m_lines; }

    // The size the text needs within `width` (or unbounded when width <= 0).
    QSize sizeThatFits(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyPalette();

    QColor m_textColor = Qt::black;
    QColor m_background = Qt::transparent;
    qreal m_cornerRadius = 0;
    int m_lines = 1;
};

} // namespace platform
