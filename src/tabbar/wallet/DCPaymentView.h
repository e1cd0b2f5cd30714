#pragma once

#include "SixDigitEntry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class SixDigitEntry;

namespace platform {
class Button;
class Label;
class PopupPresenter;
class View;
} // namespace platform

// The withdrawal password sheet: a dimmed overlay on the whole phone window that takes every
// touch, with a card holding a title, a detail line, an optional amount, the six-digit box
// and "下一步". It hands the six digits to its caller and checks nothing itself. Shown once;
// it removes itself when it closes. The window holds it while it is shown.
class DCPaymentView : public QWidget
{
    Q_OBJECT
public:
    explicit DCPaymentView(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString detail() const { return m_detail; }
    void setDetail(const QString &detail);
    double amount() const { return m_amount; }
    void setAmount(double amount);
    void setCompleteHandle(std::function<void(const QString &)> handle)
    {
        m_completeHandle = std::move(handle);
    }

    // Puts the sheet on the key window and springs the card in.
    void show();
    // Springs the card out and removes the sheet; a second call does nothing.
    void dismiss();
    void goNext();
    void setDotWithCount(int count);

    static constexpr int showMs = 700;
    static constexpr int closeMs = 300;
    static constexpr int nextDelayMs = 300;
    static constexpr qreal startScale = 1.21;

    platform::View *paymentAlert() const { return m_paymentAlert; }
    SixDigitEntry *inputView() const { return m_inputView; }
    platform::Button *nextBtn() const { return m_nextBtn; }
    QString tempStr() const { return m_tempStr; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void drawView();
    void entryChanged(const QString &entry);
    // The card at `scale` around its centre and `alpha`.
    void applyCard(qreal scale, qreal alpha);

    QString m_title;
    QString m_detail;
    double m_amount = 0;
    QString m_tempStr;
    std::function<void(const QString &)> m_completeHandle;
    QPointer<platform::View> m_paymentAlert;
    QPointer<SixDigitEntry> m_inputView;
    QPointer<platform::Button> m_closeBtn;
    QPointer<platform::Label> m_titleLabel;
    QPointer<platform::Label> m_detailLabel;
    QPointer<platform::Label> m_amountLabel;
    QPointer<platform::Button> m_nextBtn;
    QRect m_cardFrame;
    platform::PopupPresenter *m_presenter = nullptr;
    qreal m_sheetAlpha = 1;
    bool m_closing = false;
};
