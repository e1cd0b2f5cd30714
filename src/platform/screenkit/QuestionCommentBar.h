#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariantMap>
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
// keyboard, rides on top of it (and, when asked, shows only while the keyboard is up). Pages decide
// what sending means and who may write.
//
// A page that also takes spoken questions asks for the voice switch: the bar then has a
// second bar, `barview2`, at the same place with a keyboard switch and a hold-to-talk button,
// and the two switches exchange the bars. The bar only reports what the finger does on the
// hold-to-talk button (talkPressed, talkPanned, talkReleasedInside); recording is the page's.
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
        // Room right of the underline; negative: the same as the box's.
        qreal underlineRightInset = -1;
        // A voice switch left of the box, and the hold-to-talk bar it opens.
        bool voiceSwitch = false;

        // The box of the course and consultation pages.
        static Look question();
        // The live show's bar: the voice switch, the rule at 50 and 210 wide, the box at 53
        // and 205 wide.
        static Look live();
    };

    // Builds the bar as the last child of `page` (so it lies above the page's other views),
    // at the page's bottom, 42 high with a 30-high box.
    explicit QuestionCommentBar(QWidget *page, const Look &look = Look::question());
    ~QuestionCommentBar() override;

    platform::View *barView = nullptr;
    platform::View *underline = nullptr;
    platform::PlaceholderTextView *speakInput = nullptr;
    platform::Button *sendBtn = nullptr;
    // Only with the voice switch (Look::voiceSwitch); null otherwise.
    platform::Button *voiceBtn = nullptr;
    platform::View *barview2 = nullptr;
    platform::Button *keyboardBtn = nullptr;
    platform::Button *talkBtn = nullptr;

    static constexpr int voiceSwitchTag = 300;
    static constexpr int keyboardSwitchTag = 301;

    // Asked each time the box is about to take the focus; false keeps the keyboard closed
    // (a guest, whom the page sends to sign-in instead).
    std::function<bool()> shouldBeginEditing;
    // The send button's action.
    std::function<void()> onSend;
    // Asked before a switch exchanges the bars, with the switch's tag; false leaves both as
    // they are (a guest, whom the page sends to sign-in instead).
    std::function<bool(int tag)> shouldChange;
    // Told after the bars were exchanged.
    std::function<void(int tag)> onChange;

    // A switch was pressed: the voice switch (300) gives up the keyboard, hides the input
    // bar and shows the hold-to-talk bar; any other tag does the reverse.
    void change(int tag);

    QString text() const;
    // Replaces the box's text without running the change handler (a reply prefix).
    void setText(const QString &text);

    // A tap on question `row` as the reply target: its `return_id` and `return_user_id` go to
    // the two ids and "@nickname :" into the box. On the user's own question (his id is the
    // row's `return_id` or its asker's `user_id`, compared as texts) "亲不能回复自己" shows
    // on `toastView` instead, nothing changes and this answers false.
    bool replyTo(const QVariantMap &row, QWidget *toastView, QString *returnId,
                 QString *returnUserId);

    // The handler of every change the user makes: the cut, or the growth.
    void textViewDidChange();

    // The keyboard notifications move the bar while observed; a page observes between its
    // appearing and disappearing.
    void startObservingKeyboard();
    void stopObservingKeyboard();
    // With this on, the input bar is seen only while the user writes: it hides now, shows
    // above the page's other views as the keyboard rises, and hides again as it falls.
    void setShowsWithKeyboard(bool on);
    bool showsWithKeyboard() const { return m_showsWithKeyboard; }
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
    // How far a press on the hold-to-talk button must move before it is a pan.
    static constexpr int panThreshold = 4;

Q_SIGNALS:
    // The finger went down on the hold-to-talk button.
    void talkPressed();
    // It moved while held, or was lifted after moving; `inPage` is the finger in the page's
    // coordinates. A press that moved is reported only here, never as talkReleasedInside.
    void talkPanned(const QPoint &inPage, bool ended);
    // It was lifted inside the button without having moved (the button's touch up inside).
    void talkReleasedInside();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveTo(int lift);
    void buildTalkBar();
    bool talkEvent(QEvent *event);

    QPointer<QWidget> m_page;
    Look m_look;
    int m_barHeight = 0;
    int m_boxHeight = 0;
    int m_lift = 0;
    bool m_showsWithKeyboard = false;
    QPointer<platform::Animation> m_animation;
    // The hold-to-talk press: where it went down, and whether it has become a pan.
    bool m_talkHeld = false;
    bool m_talkPanning = false;
    QPoint m_talkStart;
};
