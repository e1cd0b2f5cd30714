/*
 * Runs a comment bar whose layout comes from three numbers: m_barHeight and m_boxHeight, which
 * follow the text, and m_lift, which follows the keyboard. Whatever changes one of them ends in
 * placeBar, where all the geometry is set. Events of the page, the box and the hold-to-talk button
 * arrive in eventFilter, which lays the bar out again, refuses the focus or passes them to
 * talkEvent. The bar moves with the keyboard only after startObservingKeyboard, and the page's
 * decisions come in through the std::function members, which may be left empty.
 */
#include "QuestionCommentBar.h"

#include "TextViewHeight.h"
#include "Toast.h"
#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "common/QDVText.h"
#include "common/TextLimit.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QtMath>

using platform::Keyboard;
using platform::Screen;

Q_LOGGING_CATEGORY(lcCommentBar, "velmora.commentbar", QtInfoMsg)

namespace {

// Each length is rounded on its own, so a sum of units can differ from the units of the sum: where
// Screen::w(1) is 1.25, units(5) + units(5) is 12 but units(10) is 13.
int units(qreal design)
{
    return qRound(Screen::w(design));
}

// A notification without the frame gives an empty QRect and so 0, which keyboardWillShow takes as
// no height reported.
int keyboardHeight(const platform::Notification &notification)
{
    return notification.userInfo.value(Keyboard::frameEndUserInfoKey).toRect().height();
}

} // namespace

// Sets the colours and the box's corner only; the places stay at the defaults of Look. On a bar
// 320 wide the box then runs from 10 to 260 and the send button from 270 to 310.
QuestionCommentBar::Look QuestionCommentBar::Look::question()
{
    Look look;
    look.barColor = Extension::hex("#fbfbfb");
    look.underlineColor = Extension::hex("#d0d0d0");
    look.textColor = Extension::hex("#333333");
    look.placeholderColor = Extension::hex("#999999");
    look.cursorColor = Extension::hex("#666666");
    look.boxCornerRadius = 5;
    look.sendTitleColor = Extension::hex("#666666");
    look.sendBackground = Extension::hex("#ececec");
    return look;
}

// Starts from question(), so a colour changed there changes here too. The right insets are what is
// left of a 320-wide design: 62 beside the box, which ends at 258, and 60 beside the underline,
// which ends at 260.
QuestionCommentBar::Look QuestionCommentBar::Look::live()
{
    Look look = question();
    look.voiceSwitch = true;
    look.boxLeft = 53;
    look.boxRightInset = 320 - 53 - 205;
    look.underlineLeft = 50;
    look.underlineRightInset = 320 - 50 - 210;
    return look;
}

// The page is the QObject parent of this object and, directly or through the bars, the owner of
// the views, so all of them go with the page.
QuestionCommentBar::QuestionCommentBar(QWidget *page, const Look &look)
    : QObject(page)
    , m_page(page)
    , m_look(look)
{
    barView = new platform::View(page);
    barView->setObjectName("barView");
    barView->setBackgroundColor(look.barColor);

    underline = new platform::View(barView);
    underline->setObjectName("underline");
    underline->setBackgroundColor(look.underlineColor);

    speakInput = new platform::PlaceholderTextView(barView);
    speakInput->setObjectName("speakInput");
    speakInput->setFont(platform::ViewHelpers::systemFont(13));
    speakInput->setBackgroundColor(Qt::transparent);
    speakInput->setCornerRadius(Screen::w(look.boxCornerRadius));
    // A Look without a valid cursor colour leaves the box its default one.
    if (look.cursorColor.isValid())
        speakInput->setTintColor(look.cursorColor);
    speakInput->setPlaceholder(QStringLiteral("我也说一句"));
    speakInput->setPlaceholderColor(look.placeholderColor);
    speakInput->setTextColor(look.textColor);
    speakInput->installEventFilter(this);
    // A paste past the limit is cut as the change handler would cut it, before the box lays
    // out a text that may be a megabyte long.
    speakInput->setPasteLimit(maxTextLength, [this](const QString &wouldBe) {
        setText(TextLimit::cut(wouldBe, maxTextLength));
    });
    connect(speakInput, &QPlainTextEdit::textChanged, this, [this] { textViewDidChange(); });

    sendBtn = new platform::Button(barView);
    sendBtn->setObjectName("sendBtn");
    sendBtn->setBackgroundColor(look.sendBackground);
    sendBtn->setTitle(QStringLiteral("发送"));
    sendBtn->setTitleColor(look.sendTitleColor);
    sendBtn->setTitleFont(platform::ViewHelpers::systemFont(look.sendFontSize));
    sendBtn->setCornerRadius(Screen::w(5));
    // onSend is looked up at the click, so the page may set or replace it after the bar is built.
    connect(sendBtn, &platform::Button::clicked, this, [this] {
        if (onSend)
            onSend();
    });

    if (look.voiceSwitch) {
        voiceBtn = new platform::Button(barView);
        voiceBtn->setObjectName("voiceBtn");
        platform::ViewHelpers::setTag(voiceBtn, voiceSwitchTag);
        voiceBtn->setBackgroundImage(platform::imageNamed("V3yuyin"));
        connect(voiceBtn, &platform::Button::clicked, this, [this] { change(voiceSwitchTag); });
        buildTalkBar();
    }

    // The starting heights must stand before placeBar reads them. They hold until the first change
    // of text, which puts measured heights in their place.
    m_barHeight = units(42);
    m_boxHeight = units(30);
    // The bar keeps to the page's bottom whenever the page changes size.
    page->installEventFilter(this);
    placeBar();
}

// The keyboard callbacks hold a plain `this`, so they must be unregistered before the object is
// gone.
QuestionCommentBar::~QuestionCommentBar()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Makes the second bar a child of the page, not of barView, so that each can be hidden while the
// other shows. It starts hidden, and the event filter on talkBtn is what brings the finger's
// events to talkEvent.
void QuestionCommentBar::buildTalkBar()
{
    barview2 = new platform::View(m_page);
    barview2->setObjectName("barview2");
    barview2->setBackgroundColor(m_look.barColor);
    barview2->hide();

    keyboardBtn = new platform::Button(barview2);
    keyboardBtn->setObjectName("keyboardBtn");
    platform::ViewHelpers::setTag(keyboardBtn, keyboardSwitchTag);
    keyboardBtn->setBackgroundImage(platform::imageNamed("V3keyboard"));
    connect(keyboardBtn, &platform::Button::clicked, this, [this] { change(keyboardSwitchTag); });

    talkBtn = new platform::Button(barview2);
    talkBtn->setObjectName("talkBtn");
    talkBtn->setTitle(QStringLiteral("按住说话"));
    talkBtn->setTitleColor(Extension::hex("#999999"));
    talkBtn->setTitleFont(platform::ViewHelpers::systemFont(14));
    talkBtn->setBorder(1, Extension::hex("#999999"));
    talkBtn->setCornerRadius(Screen::w(4));
    talkBtn->installEventFilter(this);
}

// The page's veto comes first, before anything has changed. Without the voice switch barview2 is
// null, and only the input bar is shown or hidden.
void QuestionCommentBar::change(int tag)
{
    if (shouldChange && !shouldChange(tag))
        return;
    if (tag == voiceSwitchTag) {
        // The focus is given up before the exchange because the hold-to-talk bar takes no account
        // of m_lift and would not rise above a keyboard left open.
        Keyboard::resignFirstResponder(speakInput);
        if (barview2)
            barview2->show();
        barView->hide();
    } else {
        if (barview2)
            barview2->hide();
        barView->show();
    }
    if (onChange)
        onChange(tag);
}

// Follows one left-button press through m_talkHeld and m_talkPanning and turns it into signals. It
// returns false on every path, so the button still handles the events itself, its pressed look
// included.
bool QuestionCommentBar::talkEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() != Qt::LeftButton)
            return false;
        m_talkHeld = true;
        m_talkPanning = false;
        m_talkStart = press->position().toPoint();
        emit talkPressed();
        return false;
    }
    case QEvent::MouseMove: {
        // Without a left press that began on the button, a move is no part of a hold.
        if (!m_talkHeld || !m_page)
            return false;
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        // The distance is |dx| + |dy|: from a press at (10, 10), a move to (12, 11) gives 3 and is
        // ignored, one to (12, 12) gives 4 and starts the pan. Once panning, moves are reported
        // even back at the starting point.
        if (!m_talkPanning && (at - m_talkStart).manhattanLength() < panThreshold)
            return false;
        m_talkPanning = true;
        emit talkPanned(talkBtn->mapTo(m_page, at), false);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto *release = static_cast<QMouseEvent *>(event);
        if (!m_talkHeld || release->button() != Qt::LeftButton)
            return false;
        m_talkHeld = false;
        const QPoint at = release->position().toPoint();
        // A pan ends with talkPanned wherever the finger is lifted; the button's rectangle matters
        // only to a press that never became one.
        if (m_talkPanning) {
            m_talkPanning = false;
            if (m_page)
                emit talkPanned(talkBtn->mapTo(m_page, at), true);
        } else if (talkBtn->rect().contains(at)) {
            emit talkReleasedInside();
        }
        return false;
    }
    default:
        return false;
    }
}

QString QuestionCommentBar::text() const
{
    return speakInput ? speakInput->text() : QString();
}

void QuestionCommentBar::setText(const QString &text)
{
    if (!speakInput)
        return;
    // With the signals blocked, textViewDidChange does not run: the cut made there cannot call
    // itself again, and the bar keeps its height until the next change made in the box.
    const QSignalBlocker quiet(speakInput);
    speakInput->setText(text);
    speakInput->moveCursor(QTextCursor::End);
    speakInput->viewport()->update();
}

// Measures everything from the bottom up, so a taller bar grows upwards. At one pixel per design
// point, on a page of 320 × 480 with no lift, the first layout puts the bar at y 438, its inner
// bottom at 37, the box from 7 to 37 and the underline at 36; a lift of 216 moves the bar to 222.
// The send button keeps to the inner bottom while the box grows.
void QuestionCommentBar::placeBar()
{
    if (!m_page || !barView)
        return;
    const int width = m_page->width();
    barView->setGeometry(0, m_page->height() - m_lift - m_barHeight, width, m_barHeight);
    const int bottom = m_barHeight - units(5);
    const qreal underlineRight
        = m_look.underlineRightInset < 0 ? m_look.boxRightInset : m_look.underlineRightInset;
    underline->setGeometry(units(m_look.underlineLeft), bottom - units(1),
                           width - units(underlineRight) - units(m_look.underlineLeft), units(1));
    speakInput->setGeometry(units(m_look.boxLeft), bottom - m_boxHeight,
                            width - units(m_look.boxRightInset) - units(m_look.boxLeft),
                            m_boxHeight);
    sendBtn->setGeometry(width - units(m_look.sendRightInset) - units(m_look.sendWidth),
                         bottom - units(30), units(m_look.sendWidth), units(30));
    if (voiceBtn)
        voiceBtn->setGeometry(units(10), bottom - units(33), units(33), units(33));
    if (barview2) {
        // The hold-to-talk bar stays at the page's bottom: the keyboard never shows with it.
        const int height = units(42);
        barview2->setGeometry(0, m_page->height() - height, width, height);
        const int top = height - units(5) - units(33);
        keyboardBtn->setGeometry(units(10), top, units(33), units(33));
        talkBtn->setGeometry(units(53), top, units(257), units(33));
    }
}

void QuestionCommentBar::textViewDidChange()
{
    if (!speakInput)
        return;
    const QString text = speakInput->text();
    if (text.size() > maxTextLength) {
        // The cut is no change of the user's: the heights follow at the next keystroke.
        setText(TextLimit::cut(text, maxTextLength));
        return;
    }
    // The 13 must match the font size given to speakInput in the constructor, or the box would not
    // fit its text. At one pixel per design point a text 50 high gives a box of 50 in a bar of 60,
    // with 5 free above and below; one 120 high stops at 80 and 90.
    const int fitting = qCeil(TextViewHeight::heightForString(text, 13, speakInput->width()));
    if (fitting > Screen::w(80)) {
        m_barHeight = units(90);
        m_boxHeight = units(80);
    } else {
        m_barHeight = fitting + units(10);
        m_boxHeight = fitting;
    }
    placeBar();
}

// Both callbacks are registered under `this`, the key by which stopObservingKeyboard and the
// destructor remove them.
void QuestionCommentBar::startObservingKeyboard()
{
    Keyboard::observe(
        this, [this](const platform::Notification &n) { keyboardWillShow(n); },
        [this](const platform::Notification &n) { keyboardWillHidden(n); });
}

void QuestionCommentBar::stopObservingKeyboard()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Switching it on hides the bar at once; switching it off does not bring a hidden bar back.
void QuestionCommentBar::setShowsWithKeyboard(bool on)
{
    m_showsWithKeyboard = on;
    if (on)
        barView->hide();
}

void QuestionCommentBar::keyboardWillShow(const platform::Notification &notification)
{
    // Shown even when the keyboard reports no height; only the move waits for one.
    if (m_showsWithKeyboard) {
        barView->show();
        barView->raise();
    }
    const int height = keyboardHeight(notification);
    qCInfo(lcCommentBar, "键盘高度：%f", double(height));
    if (height == 0)
        return;
    moveTo(height);
}

void QuestionCommentBar::keyboardWillHidden(const platform::Notification &notification)
{
    if (m_showsWithKeyboard)
        barView->hide();
    qCInfo(lcCommentBar, "键盘高度：%f", double(keyboardHeight(notification)));
    moveTo(0);
}

// Moves the bar at once. An animation still running would set its own lift again at its next step.
void QuestionCommentBar::setLift(int lift)
{
    m_lift = lift;
    placeBar();
}

void QuestionCommentBar::moveTo(int lift)
{
    if (m_animation)
        m_animation->cancel();
    const int from = m_lift;
    QPointer<QuestionCommentBar> self(this);
    m_animation
        = platform::Animation::start(this, keyboardAnimationMs, [self, from, lift](qreal t) {
              if (self)
                  self->setLift(qRound(from + (lift - from) * t));
          });
}

bool QuestionCommentBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == talkBtn && talkBtn)
        return talkEvent(event) || QObject::eventFilter(watched, event);
    // The page already has its new size when the resize event is delivered, so placeBar can read
    // it. The event is not consumed, and the page still handles it.
    if (watched == m_page && event->type() == QEvent::Resize) {
        placeBar();
    } else if (watched == speakInput && event->type() == QEvent::FocusIn && shouldBeginEditing
               && !shouldBeginEditing()) {
        // Refused before the box shows a cursor: the keyboard never rises.
        speakInput->clearFocus();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Both id pointers must be valid. They are written only after the check, so a refused tap leaves
// the earlier target and the typed text alone.
bool QuestionCommentBar::replyTo(const QVariantMap &row, QWidget *toastView, QString *returnId,
                                 QString *returnUserId)
{
    // Compared as texts, as the rows carry them: a number 15 is the text "15". A row's
    // `return_id` is the question it answers, so the asker's own id tells the user's own
    // questions too.
    const QString target = QDV::textValue(row.value(QStringLiteral("return_id")));
    const QString asker = QDV::textValue(row.value(QStringLiteral("user_id")));
    const QString user = CurrentUser::userId();
    if (user == target || user == asker) {
        Toast::showTitle(QStringLiteral("3"), QStringLiteral("亲不能回复自己"), toastView, 2.0f);
        return false;
    }
    *returnId = target;
    *returnUserId = QDV::textValue(row.value(QStringLiteral("return_user_id")));
    // Replaces whatever was typed: the nickname "Ann" leaves "@Ann :" in the box, with the cursor
    // behind it.
    setText(QStringLiteral("@%1 :").arg(QDV::textValue(row.value(QStringLiteral("nickname")))));
    return true;
}
