#pragma once

#include <QColor>
#include <QLabel>
#include <QStringList>

class QPainter;

namespace platform {

// The phone's label: one line of text by default, with a text colour, a background colour that
// may be rounded (badges) and the phone's alignment names. Its lines are centred on the frame
// and drawn whole even where they stand out of it (the part outside is drawn by the overhang
// overlay); only the lines that fit the frame's height are drawn, never half a line, and text
// that does not fit ends in "…". Untouchable unless made interactive, as on the phone.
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
    // A one-line label's size as it draws its line (whole points up).
    QSize sizeHint() const override;

    // The lines drawn for the current frame and text, the last one cut with "…" when the
    // text goes on.
    QStringList visibleLines() const;
    // Where the lines are drawn, in the label's coordinates; may stand out of rect().
    QRect textRect() const;
    // Draws the background and the lines without clipping to the frame.
    void drawContents(QPainter &painter) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The lines and their height for what the label is now (laid out again only on a change:
    // a list row draws, and is swept for what stands out, far more often than it changes).
    struct Lines
    {
        QString text;
        QFont font;
        QSize size;
        int count = -1;
        QStringList lines;
        qreal height = 0;
    };
    const Lines &lines() const;
    QStringList layOutLines() const;
    void applyPalette();
    qreal lineHeight() const;

    mutable Lines m_laidOut;

    QColor m_textColor = Qt::black;
    QColor m_background = Qt::transparent;
    qreal m_cornerRadius = 0;
    int m_lines = 1;
};

} // namespace platform
