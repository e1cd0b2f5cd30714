#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <functional>

class QPainterPath;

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

    // The thin indicator that shows while the text scrolls (on by default).
    void setShowsVerticalScrollIndicator(bool shows);

    // The cursor's colour (the phone's tint), apart from the text colour.
    void setTintColor(const QColor &color);
    QColor tintColor() const { return m_tint; }
    // Rounded corners that cut the view.
    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return m_cornerRadius; }

    // A paste or drop that would make the text longer than `limit` UTF-16 units is not
    // inserted: `overLong` gets the text it would have made instead, before anything is laid
    // out, so a huge paste never stalls the view. A limit of 0 lets everything in.
    void setPasteLimit(int limit, std::function<void(const QString &wouldBe)> overLong);

Q_SIGNALS:
    // The user changed the text (typing, input method, paste, cut, drop, undo); a change
    // made by code (setText) does not count, as on the phone.
    void textEdited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPainterPath roundedShape() const;
    void updateMask();

    QColor m_background = Qt::white;
    QColor m_tint;
    qreal m_cornerRadius = 0;
    int m_pasteLimit = 0;
    std::function<void(const QString &)> m_overLong;
    // Above 0 while an event of the user is being handled.
    int m_userEdit = 0;
};

} // namespace platform
