#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <memory>

class QTextLayout;

// Many lines of text in one colour and font, broken at any character, with extra space
// between the lines, standing in the middle of the frame's height; only the lines that fit the
// height are drawn, never half a line. The text is laid out only when
// it is painted, so filling a row that scrolls past costs nothing but the copy of the text, and
// the lines are kept for the next paint until the text, font, spacing or width change; a paint
// draws only the lines it exposes. Line feeds in the text break its lines.
class SpacedTextLabel : public QWidget
{
    Q_OBJECT
public:
    explicit SpacedTextLabel(QWidget *parent = nullptr);
    ~SpacedTextLabel() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor &color);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal spacing);
    void setFontSize(qreal size);

    // Lines the text takes within the current width.
    int lineCount() const;
    // How many times the lines were laid out for a paint; a paint that finds them kept lays
    // out nothing.
    int layoutsMade() const { return m_layoutsMade; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void forgetLines();

    // The lines as last laid out, and their bottom.
    std::unique_ptr<QTextLayout> m_lines;
    qreal m_linesBottom = 0;
    int m_shownLines = 0;
    int m_layoutsMade = 0;
    QString m_text;
    QColor m_color = Qt::black;
    qreal m_lineSpacing = 0;
};
