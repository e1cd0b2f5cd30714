#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace platform {

class Button;
class Label;

// The phone's action sheet: a column of buttons at the bottom of a view over a dimmed
// background, the cancel button apart below the others. Buttons are numbered as on the
// phone: the other buttons first (0, 1, ...), then the cancel button. A tap on a button
// reports its index and closes the sheet; a tap on the dimmed area is the sheet's own
// cancel. The sheet deletes itself once closed.
class ActionSheet : public QWidget
{
    Q_OBJECT
public:
    ActionSheet(const QString &title, const QString &cancelButtonTitle,
                const QStringList &otherButtonTitles, QWidget *parent = nullptr);

    // actionSheet:clickedButtonAtIndex:
    void setClickedHandler(std::function<void(int buttonIndex)> handler);
    // actionSheetCancel: (the sheet closed without a button)
    void setCancelHandler(std::function<void()> handler);

    // Covers `view` and shows the buttons.
    void showInView(QWidget *view);

    int numberOfButtons() const { return int(m_buttons.size()); }
    // -1 when the sheet has no cancel button.
    int cancelButtonIndex() const { return m_cancelIndex; }
    QString buttonTitleAtIndex(int index) const;
    Button *buttonAtIndex(int index) const;
    QString title() const { return m_title; }

    // Closes the sheet as a tap on the button at `index` would.
    void dismissWithClickedButtonIndex(int index);
    // Closes the sheet as a tap outside its buttons would.
    void cancel();

    // Height of a button row, in points.
    static constexpr int rowHeight = 50;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void close();

    QString m_title;
    QWidget *m_panel = nullptr;
    Label *m_titleLabel = nullptr;
    QList<Button *> m_buttons;
    int m_cancelIndex = -1;
    std::function<void(int)> m_clicked;
    std::function<void()> m_cancel;
    bool m_closed = false;
};

} // namespace platform
