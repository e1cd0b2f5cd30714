#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace platform {

class AlertViewDelegate;
class Button;
class Label;

// The phone's alert (and, with Style::ActionSheet, its action sheet): a title, a message and
// buttons over a dimmed window. Buttons are numbered in the order they are added; a tap
// closes the alert, then tells the handler and the delegate the button's index. It covers
// the whole window of the view it is made for, takes every touch while shown, and deletes
// itself once closed. No event loop waits for it.
class AlertView : public QWidget
{
    Q_OBJECT
public:
    enum class Style { Alert, ActionSheet };

    AlertView(const QString &title, const QString &message, QWidget *view);

    void setStyle(Style style);
    Style style() const { return m_style; }
    void setTitle(const QString &title);
    QString title() const { return m_titleText; }
    void setMessage(const QString &message);
    QString message() const { return m_messageText; }

    // Returns the new button's index.
    int addButton(const QString &title);
    int numberOfButtons() const { return int(m_buttons.size()); }
    QString buttonTitleAtIndex(int index) const;
    Button *buttonAtIndex(int index) const;
    // The button drawn apart as the cancel button (bold in an alert, last in a sheet).
    void setCancelButtonIndex(int index);
    int cancelButtonIndex() const { return m_cancelIndex; }

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    void setHandler(std::function<void(int)> handler) { m_handler = std::move(handler); }
    void setDelegate(AlertViewDelegate *delegate) { m_delegate = delegate; }

    void show();
    // Closes as if the button had been tapped (handler and delegate are told).
    void dismissWithClickedButtonIndex(int index);
    bool isShowing() const { return m_showing; }

    // The alerts on show in the window of `view`, oldest first.
    static QList<AlertView *> visibleAlerts(const QWidget *view);

Q_SIGNALS:
    void clickedButtonAtIndex(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();

    Style m_style = Style::Alert;
    QString m_titleText;
    QString m_messageText;
    Label *m_title = nullptr;
    Label *m_message = nullptr;
    QList<Button *> m_buttons;
    int m_cancelIndex = -1;
    int m_tag = 0;
    std::function<void(int)> m_handler;
    AlertViewDelegate *m_delegate = nullptr;
    bool m_showing = false;
    QRect m_box;
};

} // namespace platform
