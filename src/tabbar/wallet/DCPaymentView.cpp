/*
 * Draws a modal sheet for a six-digit code and passes the code to a callback. The constructor
 * builds the card and wires its signals, and show() then hands the widget to a presenter that
 * animates it in. Typing in the box reaches entryChanged(), which stores a complete code and
 * enables the button; the button leads to goNext(), which calls the handler and schedules
 * dismiss(). The m_closing flag makes the closing one-way, and m_presenter records that the sheet
 * was shown. A handler has to be set before the button is pressed, or the code goes nowhere.
 */
#include "DCPaymentView.h"

#include "SixDigitEntry.h"
#include "tabbar/wallet/core/PasswordEntry.h"

#include "common/Extension.h"
#include "platform/core/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QMouseEvent>
#include <QPainter>

using platform::Screen;
using platform::ViewHelpers::systemFont;

namespace {
QColor darkGrey()
{
    return QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);
}
// Used for the button's first look and again when an entry becomes incomplete, so both disabled
// states match.
QColor nextGrey()
{
    return QColor::fromRgbF(0.88f, 0.88f, 0.88f, 1.0f);
}
} // namespace

DCPaymentView::DCPaymentView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("DCPaymentView");
    setGeometry(Screen::bounds());
    drawView();
}

void DCPaymentView::drawView()
{
    if (m_paymentAlert)
        return;
    const qreal W = Screen::bounds().width();
    const qreal H = Screen::bounds().height();
    // The card is W - 80 wide, so W - 110 leaves 15 points on either side of its contents.
    const qreal B = W - 110;

    // With W = 320 and H = 568 the top is 568 - 516 + 64 = 116, giving a card of 240 by 200 at
    // (40, 116). applyCard() scales from this rectangle, so it has to be kept as the card's
    // resting place.
    m_cardFrame = QRect(40, qRound(H - 216 - 100 - 200 + 64 * W / 320), qRound(W - 80), 200);
    m_paymentAlert = new platform::View(m_cardFrame, this);
    m_paymentAlert->setObjectName("paymentAlert");
    m_paymentAlert->setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0.95f));
    m_paymentAlert->setCornerRadius(5);
    m_paymentAlert->setClipsToBounds(true);

    m_titleLabel = new platform::Label(QRect(0, 0, qRound(W - 80), 46), m_paymentAlert);
    m_titleLabel->setObjectName("titleLabel");
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setTextColor(darkGrey());
    m_titleLabel->setFontSize(17);

    m_closeBtn = new platform::Button(QRect(0, 0, 46, 46), m_paymentAlert);
    m_closeBtn->setObjectName("closeBtn");
    m_closeBtn->setTitle(QStringLiteral("╳"));
    m_closeBtn->setTitleColor(darkGrey());
    m_closeBtn->setTitleFont(systemFont(15));
    connect(m_closeBtn, &platform::Button::clicked, this, &DCPaymentView::dismiss);

    auto *line = new platform::View(QRect(0, 46, qRound(W - 80), 1), m_paymentAlert);
    line->setObjectName("line");
    line->setFixedHeight(1);
    line->setBackgroundColor(QColor(Qt::lightGray));

    m_detailLabel = new platform::Label(QRect(15, 61, qRound(B), 20), m_paymentAlert);
    m_detailLabel->setObjectName("detailLabel");
    m_detailLabel->setAlignment(Qt::AlignCenter);
    m_detailLabel->setTextColor(darkGrey());
    m_detailLabel->setFontSize(16);

    m_amountLabel = new platform::Label(QRect(15, 92, qRound(B), 25), m_paymentAlert);
    m_amountLabel->setObjectName("amountLabel");
    m_amountLabel->setAlignment(Qt::AlignCenter);
    m_amountLabel->setTextColor(darkGrey());
    m_amountLabel->setFontSize(33);

    m_inputView = new SixDigitEntry(B, 10, m_paymentAlert);
    // The box is B / 6 high, so its lower edge comes to 200 - 70 = 130 whatever the width, 20
    // above the button at 150. For W = 320, B is 210 and the top is 200 - 35 - 70 = 95.
    m_inputView->move(15, qRound(200 - B / 6 - 70));
    connect(m_inputView, &SixDigitEntry::entryChanged, this, &DCPaymentView::entryChanged);

    m_nextBtn
        = new platform::Button(QRect(15, 150, qRound(B), qRound(40 * W / 320)), m_paymentAlert);
    m_nextBtn->setObjectName("nextBtn");
    m_nextBtn->setTitle(QStringLiteral("下一步"));
    m_nextBtn->setTitleColor(Qt::white);
    // The title is white in both states; the background set in entryChanged() is what shows
    // whether the button can be pressed.
    m_nextBtn->setTitleColor(Qt::white, platform::Button::Disabled);
    m_nextBtn->setTitleFont(systemFont(16));
    m_nextBtn->setCornerRadius(4 * W / 320);
    m_nextBtn->setBackgroundColor(nextGrey());
    m_nextBtn->setEnabled(false);
    connect(m_nextBtn, &platform::Button::clicked, this, &DCPaymentView::goNext);
}

void DCPaymentView::setTitle(const QString &title)
{
    m_title = title;
    m_titleLabel->setText(title);
}

void DCPaymentView::setDetail(const QString &detail)
{
    m_detail = detail;
    m_detailLabel->setText(detail);
}

void DCPaymentView::setAmount(double amount)
{
    // m_amount starts at 0, so a first call with 0 returns here and leaves the label empty. An
    // amount of 12.5 is shown as 12.50.
    if (amount == m_amount)
        return;
    m_amount = amount;
    m_amountLabel->setText(QString::asprintf("￥%.2f  ", amount));
}

// Changes the dots alone: the box's text, the stored code and the button stay as they are.
void DCPaymentView::setDotWithCount(int count)
{
    m_inputView->setDotWithCount(count);
}

void DCPaymentView::entryChanged(const QString &entry)
{
    // Below six digits the button goes grey again, so it always sends what the dots show.
    const bool complete = PasswordEntry::isComplete(entry);
    // Only a complete entry is stored, so after a digit is deleted m_tempStr still holds the last
    // full code while the button is disabled.
    if (complete)
        m_tempStr = entry;
    // dismiss() has disabled the button; a late change of the entry must not enable it again
    // during the closing animation.
    if (m_closing)
        return;
    m_nextBtn->setEnabled(complete);
    m_nextBtn->setBackgroundColor(
        complete ? Extension::colorWithHexString(QStringLiteral("#333333")) : nextGrey());
}

void DCPaymentView::applyCard(qreal scale, qreal alpha)
{
    if (!m_paymentAlert)
        return;
    // Working from m_cardFrame instead of the current geometry keeps successive frames from adding
    // up their scaling. A 240-point card at 1.21 is 290.4 wide around the same centre.
    const QPointF centre = QRectF(m_cardFrame).center();
    const QSizeF size = QSizeF(m_cardFrame.size()) * scale;
    m_paymentAlert->setGeometry(QRectF(centre.x() - size.width() / 2,
                                       centre.y() - size.height() / 2, size.width(), size.height())
                                    .toRect());
    // A spring value may run past 1. The scale follows it, but the alpha is held between 0 and 1.
    platform::ViewHelpers::setAlpha(m_paymentAlert, qBound<qreal>(0, alpha, 1));
}

void DCPaymentView::show()
{
    // m_presenter is not reset after closing, so a sheet can be presented once only.
    if (m_presenter)
        return;
    platform::PhoneWindow *window = platform::Application::shared().keyWindow();
    m_presenter = new platform::PopupPresenter(this, window);
    QPointer<DCPaymentView> guard(this);
    m_presenter->present(platform::PopupPresenter::Spring {showMs, 0.7, 1},
                         [guard](qreal value) {
                             if (!guard)
                                 return;
                             // The card starts at 1.21 and transparent; at value 0.5 it is at
                             // 1.105 and half opaque, and at 1 it is at its resting size.
                             guard->applyCard(startScale + (1 - startScale) * value, value);
                         },
                         {});
    m_inputView->becomeFirstResponder();
}

void DCPaymentView::dismiss()
{
    if (m_closing)
        return;
    // Set before anything else so that a repeated call, such as the timer from goNext() after a
    // tap on the close button, returns at once.
    m_closing = true;
    m_nextBtn->setEnabled(false);
    m_inputView->clearFocus();
    if (!m_presenter) {
        // A sheet that was not shown has no presenter to close it. The deletion is deferred
        // because this can run inside the click signal of the sheet's own close button.
        deleteLater();
        return;
    }
    QPointer<DCPaymentView> guard(this);
    m_presenter->dismiss(closeMs, [guard](qreal t) {
        if (!guard)
            return;
        // Runs the opening backwards: at t = 0.5 the card is at 1.105 with alpha 0.5, and the
        // overlay is repainted at half its strength.
        guard->applyCard(1 + (startScale - 1) * t, 1 - t);
        guard->m_sheetAlpha = 1 - t;
        guard->update();
    });
}

void DCPaymentView::goNext()
{
    // Pressed once only: the digits are on their way and the sheet is closing.
    if (m_closing || !m_nextBtn->isEnabled())
        return;
    m_nextBtn->setEnabled(false);
    QPointer<DCPaymentView> guard(this);
    // The timer is started before the handler runs, because the handler may destroy the sheet and
    // nothing after it touches a member. As the timer's context object, the sheet also cancels it
    // when destroyed.
    platform::Timer::singleShot(nextDelayMs, this, [guard] {
        if (guard)
            guard->dismiss();
    });
    if (m_completeHandle)
        m_completeHandle(m_tempStr);
}

void DCPaymentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // At m_sheetAlpha 1 the black is 30 percent opaque; halfway through closing, 255 * 0.3 * 0.5
    // gives an alpha of 38. Only dismiss() changes the factor.
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * 0.3 * m_sheetAlpha)));
}

void DCPaymentView::mousePressEvent(QMouseEvent *event)
{
    // The dimmed overlay takes every touch outside the card.
    event->accept();
}
