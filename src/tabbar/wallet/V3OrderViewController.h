#pragma once

#include "app/RootViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

#include <QLineEdit>
#include <QPointer>
#include <QVariantMap>

class OrderPayment;

// The checkout of a paid activity: the activity's summary, the payer's phone number and the
// two ways to pay, opened with the activity's record. The payment itself runs through
// OrderPayment; this screen shows only the phone rule's toast, the chat platform's refusal
// and the missing-configuration alert.
class V3OrderViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3OrderViewController(QObject *parent = nullptr);
    ~V3OrderViewController() override;

    QVariantMap resultDic() const { return m_resultDic; }
    void setResultDic(const QVariantMap &record) { m_resultDic = record; }

    qint64 jinge() const { return m_jinge; }
    QString activity_id() const { return m_activityId; }
    QLineEdit *phone() const { return m_phone; }
    platform::Button *aliPayButton() const { return m_aliPay; }
    platform::Button *weixinButton() const { return m_weixin; }
    platform::ScrollView *headScroll() const { return m_heads; }
    OrderPayment *payment() const { return m_payment; }

    void weixinMoney();
    void aliPayMoney();
    // A pay result posted by name: anything but "1" or "2" is a failure the user is shown.
    void weixinEcho(const QVariant &object);

protected:
    void viewDidLoad() override;
    void touchesBegan(QMouseEvent *event) override;

private:
    void setNav();
    void setviews();
    void goBack();
    void addHeads();
    void pay(bool chat);

    QVariantMap m_resultDic;
    qint64 m_jinge = 0;
    QString m_activityId;
    QPointer<QLineEdit> m_phone;
    QPointer<platform::Button> m_aliPay;
    QPointer<platform::Button> m_weixin;
    QPointer<platform::ScrollView> m_heads;
    OrderPayment *m_payment = nullptr;
};
