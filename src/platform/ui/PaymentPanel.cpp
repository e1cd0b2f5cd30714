/*
 * Shows one pending payment as a white sheet at the bottom of a dimmed window and passes the
 * user's choice back through the callbacks held in that payment. A single observer, given to both
 * platforms, drives it: a payment fills the labels and shows the sheet, a null pointer clears and
 * hides it. Both buttons go through answer(), which resets the panel before it runs the stored
 * callback. m_showing is true between those two points and decides whether a tap or a window
 * resize has any effect.
 */
#include "PaymentPanel.h"

#include "Button.h"
#include "Label.h"
#include "View.h"
#include "platform/services/LocalChatPlatform.h"
#include "platform/services/LocalPaymentPlatform.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

namespace {
// Must hold the rows placed by relayout(): the lowest button ends at 126 + 44 + 10 + 44 = 224,
// which leaves 12 below it.
constexpr int panelBoxHeight = 236;
constexpr int panelButtonHeight = 44;
} // namespace

PaymentPanel::PaymentPanel(QWidget *window)
    : QWidget(window)
{
    setObjectName("paymentPanel");
    m_platform = new Label(this);
    m_platform->setObjectName("paymentPanelPlatform");
    m_platform->setAlignment(Qt::AlignCenter);
    m_platform->setFont(ViewHelpers::systemFont(17, true));
    m_platform->setTextColor(QColor("#333333"));
    m_amount = new Label(this);
    m_amount->setObjectName("paymentPanelAmount");
    m_amount->setAlignment(Qt::AlignCenter);
    m_amount->setFont(ViewHelpers::systemFont(30, true));
    m_amount->setTextColor(Qt::black);
    m_detail = new Label(this);
    m_detail->setObjectName("paymentPanelDetail");
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setFont(ViewHelpers::systemFont(13));
    m_detail->setTextColor(QColor("#999999"));
    m_confirm = new Button(this);
    m_confirm->setObjectName("paymentPanelConfirm");
    m_confirm->setTitle(QStringLiteral("确认"));
    m_confirm->setTitleColor(Qt::white);
    m_confirm->setTitleFont(ViewHelpers::systemFont(17, true));
    m_confirm->setBackgroundColor(QColor("#1aad19"));
    m_confirm->setCornerRadius(6);
    m_cancel = new Button(this);
    m_cancel->setObjectName("paymentPanelCancel");
    m_cancel->setTitle(QStringLiteral("取消"));
    m_cancel->setTitleColor(QColor("#333333"));
    m_cancel->setTitleFont(ViewHelpers::systemFont(17));
    m_cancel->setBackgroundColor(QColor("#eeeeee"));
    m_cancel->setCornerRadius(6);
    connect(m_confirm, &Button::clicked, this, [this] { answer(&PendingPayment::confirm); });
    connect(m_cancel, &Button::clicked, this, [this] { answer(&PendingPayment::cancel); });
    // No layout manages the panel, so it follows the window's size through eventFilter().
    if (window)
        window->installEventFilter(this);
    // An explicit hide keeps the panel from appearing along with the window when that is first
    // shown.
    QWidget::hide();
}

PaymentPanel *PaymentPanel::attach(QWidget *window, LocalPaymentPlatform *payment,
                                   LocalChatPlatform *chat)
{
    auto *panel = new PaymentPanel(window);
    QPointer<PaymentPanel> guard(panel);
    PendingObserver observer = [guard](const PendingPayment *pending) {
        if (!guard)
            return;
        if (pending)
            guard->showPending(*pending);
        else
            guard->pendingEnded();
    };
    if (payment)
        payment->setPendingObserver(observer);
    if (chat)
        chat->setPendingObserver(observer);
    // A stand-in may outlive the panel (the window goes first); the guard makes its later
    // calls harmless.
    return panel;
}

QString PaymentPanel::platformText() const
{
    return m_platform->text();
}

QString PaymentPanel::amountText() const
{
    return m_amount->text();
}

QString PaymentPanel::detailText() const
{
    return m_detail->text();
}

void PaymentPanel::showPending(const PendingPayment &pending)
{
    m_pending = pending;
    m_platform->setText(pending.platform);
    m_amount->setText(pending.amount);
    m_amount->setVisible(!pending.amount.isEmpty());
    m_detail->setText(pending.detail.isEmpty() ? QString()
                                               : QStringLiteral("订单 %1").arg(pending.detail));
    m_showing = true;
    // Resizes of the window are ignored while the panel is hidden, so its size is taken afresh
    // here, before relayout() reads it.
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    relayout();
    QWidget::show();
    raise();
}

// Harmless to call twice: answer() calls it first, and the platform may report the end again.
void PaymentPanel::pendingEnded()
{
    m_showing = false;
    m_pending = {};
    QWidget::hide();
}

void PaymentPanel::answer(std::function<void()> PendingPayment::*which)
{
    if (!m_showing)
        return;
    // The stand-in's answer ends the payment and so hides the panel; it is taken first so a
    // second tap cannot answer twice.
    const std::function<void()> run = m_pending.*which;
    // The callback may bring up another payment, which hiding afterwards would wipe out. It runs
    // from a copy because this call empties m_pending.
    pendingEnded();
    if (run)
        run();
}

// Places the rows relative to the top of the box. In a panel 667 high the box starts at 431, the
// confirm button at 557 and the cancel button at 611.
void PaymentPanel::relayout()
{
    const int w = width();
    m_box = QRect(0, height() - panelBoxHeight, w, panelBoxHeight);
    const int y = m_box.y();
    m_platform->setGeometry(16, y + 18, w - 32, 24);
    m_amount->setGeometry(16, y + 52, w - 32, 40);
    m_detail->setGeometry(16, y + 96, w - 32, 18);
    m_confirm->setGeometry(16, y + 126, w - 32, panelButtonHeight);
    m_cancel->setGeometry(16, y + 126 + panelButtonHeight + 10, w - 32, panelButtonHeight);
}

void PaymentPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
    painter.fillRect(m_box, Qt::white);
}

// QWidget's own handler would ignore the press, and Qt would then offer it to the window
// underneath.
void PaymentPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

bool PaymentPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_showing) {
        setGeometry(parentWidget()->rect());
        relayout();
    }
    // The event is only observed, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace platform
