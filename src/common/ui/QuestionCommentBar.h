#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace platform {
class Animation;
class Button;
class PlaceholderTextView;
class View;
struct Notification;
} // namespace platform

// The comment box at the bottom of a page: a bar with a text box over an underline and a
// send button. The bar grows upwards with the text (the box up to 80 design points, the bar
// up to 90), cuts a text longer than 2000 UTF-16 units, and, while the page observes the
// keyboard, rides on top of it. Pages decide what sending means and who may write.
class QuestionCommentBar : public QObject
{
    Q_OBJECT
public:
    // Colours, fonts and horizontal places, in design points from the bar's edges.
    struct Look
    {
        QColor barColor;
        QColor underlineColor;
        QColor textColor;
        QColor placeholderColor;
        QColor cursorColor;
        qreal boxCornerRadius = 0;
        QColor sendTitleColor;
        QColor sendBackground = Qt::transparent;
        qreal sendFontSize = 14;
        qreal boxLeft = 10;
        qreal underlineLeft = 10;
        // Room right of the box and of the underline.
        qreal boxRightInset = 60;
        qreal sendWidth = 40;
        qreal sendRightInset = 10;

        // The box of the course and consultation pages.
        static Look question();
    };

    // Builds the bar as the last child of `page` (so it lies above the page's other views),
    // at the page's bottom, 42 high with a 30-high box.
    explicit QuestionCommentBar(QWidget *page, const Look &look = Look::question());
    ~QuestionCommentBar() override;

    platform::View *barView = nullptr;
    platform::View *underline = nullptr;
    platform::PlaceholderTextView *speakInput = nullptr;
    platform::Button *sendBtn = nullptr;

    // Asked each time the box is about to take the focus; false keeps the keyboard closed
    // (a guest, whom the page sends to sign-in instead).
    std::function<bool()> shouldBeginEditing;
    // The send button's action.
    std::function<void()> onSend;

    QString text() const;
    // Replaces the box's text without running the change handler (a reply prefix).
    void setText(const QString &text);

    // The handler of every change the user makes: the cut, or the growth.
    void textViewDidChange();

    // The keyboard notifications move the bar while observed; a page observes between its
    // appearing and disappearing.
    void startObservingKeyboard();
    void stopObservingKeyboard();
    void keyboardWillShow(const platform::Notification &notification);
    void keyboardWillHidden(const platform::Notification &notification);

    // How far the bar's bottom stands above the page's bottom (the keyboard's height).
    int lift() const { return m_lift; }
    void setLift(int lift);
    int barHeight() const { return m_barHeight; }
    int boxHeight() const { return m_boxHeight; }
    // Lays the bar out at the page's bottom again.
    void placeBar();

    static constexpr int maxTextLength = 2000;
    static constexpr int keyboardAnimationMs = 200;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveTo(int lift);

    QPointer<QWidget> m_page;
    Look m_look;
    int m_barHeight = 0;
    int m_boxHeight = 0;
    int m_lift = 0;
    QPointer<platform::Animation> m_animation;
};
