#pragma once

#include "platform/services/PendingPayment.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace platform {

class Button;
class Label;
class LocalChatPlatform;
class LocalPaymentPlatform;

// What the payment platforms' applications show on a phone, in our own small form: a sheet
// over the whole window with the platform, the amount and the order it was handed, and
// "确认" and "取消". It takes every touch while shown and hides once the payment ends, however
// it ended. One panel serves both local stand-ins of a window.
class PaymentPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PaymentPanel(QWidget *window);

    // Shows the pending payments of the two stand-ins over `window` (either may be null, as
    // when the registry holds another implementation). The panel belongs to the window.
    static PaymentPanel *attach(QWidget *window, LocalPaymentPlatform *payment,
                                LocalChatPlatform *chat);

    bool isShowing() const { return m_showing; }
    QString platformText() const;
    QString amountText() const;
    QString detailText() const;
    Button *confirmButton() const { return m_confirm; }
    Button *cancelButton() const { return m_cancel; }

    // The stand-ins call these.
    void showPending(const PendingPayment &pending);
    void pendingEnded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    // Runs an answer once: the stand-in then ends the payment, which hides the panel.
    void answer(std::function<void()> PendingPayment::*which);

    PendingPayment m_pending;
    bool m_showing = false;
    Label *m_platform = nullptr;
    Label *m_amount = nullptr;
    Label *m_detail = nullptr;
    Button *m_confirm = nullptr;
    Button *m_cancel = nullptr;
    QRect m_box;
};

} // namespace platform
