// Tipping the host of the live show: the panel of four amounts, the payment sheet and the
// tip's order requests, whose answers go to the order payment every paying screen uses.

#include "V3PlayerViewController.h"

#include "LiveTab.h"
#include "app/KWshare.h"
#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "tabbar/wallet/PaymentNotices.h"
#include "tabbar/wallet/payment/OrderPayment.h"

#include <QColor>
#include <QPointer>
#include <QRectF>

using platform::Screen;

namespace {

constexpr int kTipPanelMs = 400;
// The amount of a panel button is its tag less this.
constexpr int kTipTagBase = 100;
const platform::PopupPresenter::Spring kSheetSpring {500, 0.7, 1};
// How dark the popup's backdrop gets over the screen.
constexpr int kSheetShade = 128;

struct TipAmount
{
    int tag;
    const char *caption;
    const char *image;
};

// "¥29.9" charges 30: the caption is not the amount.
constexpr TipAmount kTipAmounts[] = {
    {101, "¥1", "sheepOne"},
    {105, "¥5", "sheepTwo"},
    {110, "¥10", "sheepThree"},
    {130, "¥29.9", "sheepFour"},
};

// A hairline of the sheet: half a design point, never thinner than one pixel row.
void tipRule(QWidget *parent, qreal y, qreal height)
{
    auto *rule = new platform::View(parent);
    const QRectF frame(0, Screen::w(y), Screen::w(280), qMax<qreal>(1, Screen::w(height)));
    rule->setGeometry(frame.toRect());
    rule->setBackgroundColor(Extension::hex("#eaeaea"));
}

platform::Button *payRow(QWidget *card, qreal y, const char *image, const QString &title)
{
    auto *row = new platform::Button(card);
    row->setGeometry(Screen::rect(0, y, 280, 55));
    row->setImage(platform::imageNamed(QLatin1String(image)));
    row->setImageEdgeInsets(Screen::w(10), Screen::w(65), Screen::w(10), Screen::w(180));
    row->setTitle(title);
    row->setTitleColor(Extension::hex("#333333"));
    row->setTitleEdgeInsets(Screen::w(18), Screen::w(10), Screen::w(17), 0);
    return row;
}

} // namespace

// ---- The panel ----

void V3PlayerViewController::createXuanShang()
{
    auto *panel = new platform::View(view());
    panel->setObjectName("xuanView");
    panel->setGeometry(Screen::rect(10, 140, 300, 175));
    panel->setClipsToBounds(true);
    panel->setCornerRadius(4);
    panel->setHidden(true);
    m_xuanView = panel;

    auto *backdrop = new platform::View(panel);
    backdrop->setGeometry(0, 0, panel->width(), panel->height());
    backdrop->setBackgroundColor(Qt::black);
    platform::ViewHelpers::setAlpha(backdrop, 0.9);

    auto *close = new platform::Button(panel);
    close->setObjectName("cancleBtn");
    close->setGeometry(Screen::rect(260, 10, 22, 22));
    close->setBackgroundImage(platform::imageNamed("V3Sclose"));
    connect(close, &platform::Button::clicked, this, &V3PlayerViewController::cancle);

    LiveTab::label(Screen::rect(0, 10, 300, 20), panel, QStringLiteral("悬赏羊毛"), 16,
                   Extension::hex("#f25771"))
        ->setObjectName("xuanTitle");

    int column = 0;
    for (const TipAmount &amount : kTipAmounts) {
        const qreal x = 15 + 70 * column++;
        auto *button = new platform::Button(panel);
        button->setObjectName(QStringLiteral("sheep%1").arg(amount.tag));
        button->setGeometry(Screen::rect(x, 70, 50, 50));
        button->setBackgroundImage(platform::imageNamed(QLatin1String(amount.image)));
        platform::ViewHelpers::setTag(button, amount.tag);
        connect(button, &platform::Button::clicked, this, [this, button] { top(button); });
        LiveTab::label(Screen::rect(x, 130, 50, 15), panel, QString::fromUtf8(amount.caption), 16,
                       Qt::white);
    }

    // The tip buttons of the three table headers (both pages and the guest replies).
    for (QWidget *head : {m_foot, m_foot2, m_jbHead}) {
        if (!head)
            continue;
        const auto buttons = head->findChildren<platform::Button *>(QStringLiteral("shangBtn"),
                                                                    Qt::FindDirectChildrenOnly);
        for (platform::Button *button : buttons)
            connect(button, &platform::Button::clicked, this, &V3PlayerViewController::shang,
                    Qt::UniqueConnection);
    }
}

void V3PlayerViewController::fadeXuanView(bool show)
{
    if (!m_xuanView)
        return;
    if (m_xuanAnimation)
        m_xuanAnimation->cancel();
    QPointer<QWidget> panel = m_xuanView;
    const qreal from = panel->isHidden() ? 0 : platform::ViewHelpers::alpha(panel);
    const qreal to = show ? 1 : 0;
    if (show) {
        platform::ViewHelpers::setAlpha(panel, from);
        panel->setHidden(false);
        panel->raise();
    }
    m_xuanAnimation = platform::Animation::start(
        this, kTipPanelMs,
        [panel, from, to](qreal t) {
            if (panel)
                platform::ViewHelpers::setAlpha(panel, from + (to - from) * t);
        },
        [panel, show] {
            if (panel && !show)
                panel->setHidden(true);
        });
}

void V3PlayerViewController::shang()
{
    if (CurrentUser::isGuest()) {
        pushLogin();
        return;
    }
    // A tip names the host and the show, which only the live details give.
    if (m_demand_id.isEmpty() || m_anchorid.isEmpty())
        return;
    fadeXuanView(true);
}

void V3PlayerViewController::cancle()
{
    fadeXuanView(false);
}

void V3PlayerViewController::top(platform::Button *amount)
{
    fadeXuanView(false);
    m_jinge = platform::ViewHelpers::tag(amount) - kTipTagBase;
    m_zhifuLab->setText(QStringLiteral("本次交易金额%1元").arg(m_jinge));
    QPointer<V3PlayerViewController> guard(this);
    m_zhifuPresenter->present(kSheetSpring, [guard](qreal value) {
        if (guard)
            guard->placeZhifu(value, true);
    });
}

// ---- The payment sheet ----

void V3PlayerViewController::createZhifu()
{
    // Decided once: a chat platform that appears later does not change the sheet.
    const bool chat = KWshare::share().isWxInstall();

    auto *popup = new platform::View(view());
    popup->setObjectName("zhifuPopup");
    popup->setHidden(true);

    auto *sheet = new platform::View(popup);
    sheet->setObjectName("zhifuView");
    // Without the chat row the design's sheet (165 high) ends above its "取消" button
    // (125 + 55); the phone draws past a view's bounds, Qt clips, so the sheet holds it all.
    sheet->setGeometry(Screen::rect(20, 200, 280, chat ? 240 : 180));
    m_zhifuView = sheet;

    auto *card = new platform::View(sheet);
    card->setObjectName("zhifuCard");
    card->setGeometry(Screen::rect(0, 0, 280, chat ? 165 : 115));
    card->setBackgroundColor(Qt::white);
    card->setCornerRadius(4);

    m_zhifuLab
        = LiveTab::label(Screen::rect(0, 10, 280, 20), card, QStringLiteral("本次交易金额1.00元"),
                         16, Extension::hex("#333333"));
    m_zhifuLab->setObjectName("zhifuLab");
    LiveTab::label(Screen::rect(0, 30, 280, 20), card, QStringLiteral("请选择以下交易方式"), 12,
                   Extension::hex("#999999"))
        ->setObjectName("zhifuTitle");
    tipRule(card, 54, 0.5);

    if (chat) {
        platform::Button *weixin = payRow(card, 55, "weixin1", QStringLiteral("微信支付  "));
        weixin->setObjectName("weixinRow");
        connect(weixin, &platform::Button::clicked, this, &V3PlayerViewController::weixinMoney);
        tipRule(card, 109, 0.5);
    }
    platform::Button *alipay
        = payRow(card, chat ? 110 : 55, "zhifubao1", QStringLiteral("支付宝支付 "));
    alipay->setObjectName("aliPayRow");
    connect(alipay, &platform::Button::clicked, this, &V3PlayerViewController::aliPayMoney);
    if (chat)
        tipRule(card, 164, 0.5);

    auto *cancel = new platform::Button(sheet);
    cancel->setObjectName("cancleXBtn");
    cancel->setGeometry(Screen::rect(0, chat ? 175 : 125, 280, 55));
    cancel->setBackgroundColor(Qt::black);
    cancel->setCornerRadius(4);
    cancel->setTitle(QStringLiteral("取消"));
    cancel->setTitleColor(Qt::white);
    connect(cancel, &platform::Button::clicked, this, &V3PlayerViewController::cancleX);

    m_zhifuPresenter = new platform::PopupPresenter(popup, view());
    m_zhifuPresenter->setKeepsPopup(true);

    if (m_payment)
        return;
    m_payment = new OrderPayment(this);
    // Every answer arrives through the payment, which dies with this screen.
    m_payment->finished = [this](std::optional<OrderPayment::Handover> outcome) {
        // A refused order leaves the sheet up: the user may choose a way again.
        if (!outcome)
            return;
        m_orderid = m_payment->orderId();
        dismissZhifu();
    };
    m_payment->platformResult = [this](const QVariantMap &) {
        dismissZhifu();
    };
    showPaymentNotices(m_payment, this);
}

void V3PlayerViewController::placeZhifu(qreal value, bool arriving)
{
    QWidget *popup = m_zhifuView ? m_zhifuView->parentWidget() : nullptr;
    if (!popup)
        return;
    // The sheet springs up into the middle of the screen and drops out of it; the shade
    // follows.
    const qreal shown = arriving ? value : 1 - value;
    const int x = (popup->width() - m_zhifuView->width()) / 2;
    const int rest = (popup->height() - m_zhifuView->height()) / 2;
    const qreal drop = popup->height() - rest;
    m_zhifuView->move(x, qRound(rest + (1 - shown) * drop));
    static_cast<platform::View *>(popup)->setBackgroundColor(
        QColor(0, 0, 0, qRound(kSheetShade * qBound<qreal>(0, shown, 1))));
}

void V3PlayerViewController::dismissZhifu()
{
    if (!m_zhifuPresenter)
        return;
    // The dismissal itself does nothing more; a sheet already gone stays gone.
    QPointer<V3PlayerViewController> guard(this);
    m_zhifuPresenter->dismiss(kSheetSpring, [guard](qreal value) {
        if (guard)
            guard->placeZhifu(value, false);
    });
}

void V3PlayerViewController::cancleX()
{
    dismissZhifu();
}

void V3PlayerViewController::weixinMoney()
{
    sendTip(true);
}

void V3PlayerViewController::aliPayMoney()
{
    sendTip(false);
}

void V3PlayerViewController::sendTip(bool chat)
{
    if (!m_payment || m_demand_id.isEmpty() || m_anchorid.isEmpty())
        return;
    OrderPayment::Request request;
    request.yuan = m_jinge;
    request.guestId = m_anchorid;
    request.demandId = m_demand_id;
    request.typeStyle = QStringLiteral("wool");
    request.activityId = QStringLiteral("");
    request.telphone = QStringLiteral("");
    // One order at a time: a tap while one is on its way is not sent.
    m_payment->pay(chat ? OrderPayment::Way::Chat : OrderPayment::Way::Platform, request);
}

void V3PlayerViewController::weixinEcho(const QVariant &object)
{
    const QString result = object.toString();
    if (object.metaType().id() == QMetaType::QString
        && (result == QLatin1String("1") || result == QLatin1String("2")))
        return;
    if (isViewLoaded())
        Toast::showTitle(QStringLiteral("2"), QStringLiteral("支付失败"), view(), 2);
}
