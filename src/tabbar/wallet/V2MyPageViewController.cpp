#include "V2MyPageViewController.h"

#include "V2DetialHistoryViewController.h"
#include "V2TixianViewController.h"
#include "tabbar/wallet/core/WoolBalanceReply.h"

#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "common/Extension.h"
#include "common/QDVWire.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "usercentre/CentreNavBar.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWalletHome, "velmora.wallet.home", QtInfoMsg)

using platform::Screen;

namespace {

platform::Label *myPageLabel(QWidget *parent, const QRect &frame, qreal size,
                             Qt::Alignment alignment)
{
    auto *label = new platform::Label(frame, parent);
    label->setTextColor(Qt::white);
    label->setFontSize(size);
    label->setAlignment(alignment);
    return label;
}

} // namespace

V2MyPageViewController::V2MyPageViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
    setObjectName("V2MyPageViewController");
}

V2MyPageViewController::~V2MyPageViewController() = default;

qreal V2MyPageViewController::ketixianX()
{
    return Screen::byDeviceClass(190, 180, 205);
}

void V2MyPageViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V2MyPageView");
    platform::ViewHelpers::setBackgroundColor(view(), Qt::white);
    setNav();
    setviews();
}

void V2MyPageViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    getData();
}

void V2MyPageViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("我的羊毛"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });
}

void V2MyPageViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V2MyPageViewController::setviews()
{
    if (auto *own = qobject_cast<platform::View *>(view()))
        own->setContents(platform::imageNamed(QStringLiteral("Sheepbackground")));

    m_jinge = myPageLabel(view(), Screen::rect(0, 80, 320, 60), 28, Qt::AlignCenter);
    m_jinge->setObjectName("jinge");
    myPageLabel(view(), Screen::rect(0, 140, 320, 20), 22, Qt::AlignCenter)
        ->setText(QStringLiteral("羊毛"));

    m_tixianBtn = new platform::Button(Screen::rect(47, 290, 226, 40), view());
    m_tixianBtn->setObjectName("tixianBtn");
    m_tixianBtn->setTitle(QStringLiteral("申请提现"));
    m_tixianBtn->setTitleFont(platform::ViewHelpers::systemFont(18));
    m_tixianBtn->setTitleColor(Extension::hex("#f25771"));
    m_tixianBtn->setBackgroundColor(Qt::white);
    m_tixianBtn->setCornerRadius(Screen::w(20));
    connect(m_tixianBtn, &platform::Button::clicked, this, [this] { tixian(); });

    myPageLabel(view(), Screen::rect(90, 350, 120, 20), 14, Qt::AlignLeft | Qt::AlignVCenter)
        ->setText(QStringLiteral("当前可提现金额："));
    m_ketixian = myPageLabel(view(), Screen::rect(ketixianX(), 350, 100, 20), 14,
                             Qt::AlignLeft | Qt::AlignVCenter);
    m_ketixian->setObjectName("ketixian");

    m_detailBtn = new platform::Button(view());
    m_detailBtn->setObjectName("detailBtn");
    m_detailBtn->setTitle(QStringLiteral("查看历史明细"));
    m_detailBtn->setTitleColor(Extension::hex("#333333"));
    m_detailBtn->setTitleFont(platform::ViewHelpers::systemFont(18));
    connect(m_detailBtn, &platform::Button::clicked, this, [this] { goDetial(); });

    m_note = new platform::Label(view());
    m_note->setObjectName("note");
    m_note->setText(QStringLiteral("(注：余额大于或等于10元才可以申请提现噢)"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setTextColor(Extension::hex("#999999"));
    m_note->setFontSize(12);
    layoutBottom();
}

void V2MyPageViewController::layoutBottom()
{
    if (!m_detailBtn || !m_note)
        return;
    // The view's height in points, less 130 design units: the link keeps its distance from
    // the bottom whatever the height.
    const int y = view()->height() - qRound(Screen::w(130));
    m_detailBtn->setGeometry(qRound(Screen::w(100)), y, qRound(Screen::w(120)),
                             qRound(Screen::w(20)));
    m_note->setGeometry(0, y + qRound(Screen::w(30)), qRound(Screen::w(320)),
                        qRound(Screen::w(20)));
}

void V2MyPageViewController::getData()
{
    const quint64 ticket = ++m_sent;
    QPointer<V2MyPageViewController> guard(this);
    QDVNetworkManager::share()->V3postYang(
        QDV::dataForm(
            {{QStringLiteral("user_id"),
              platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid))}}),
        [guard, ticket](const QVariant &result, bool success) {
            if (!guard || !success || ticket <= guard->m_applied)
                return;
            guard->m_applied = ticket;
            guard->apply(result);
        },
        this);
}

void V2MyPageViewController::apply(const QVariant &reply)
{
    qCInfo(lcWalletHome).noquote() << QDV::dictionaryToJson(reply.toMap());
    const WoolBalanceReply balance = WoolBalanceReply::read(reply);
    m_jinge->setText(balance.wool);
    platform::UserDefaults::standard().setObject(m_jinge->text(), DefaultsKeys::vy_rmb);
    m_ketixian->setText(balance.ketixian);
    PublicData::share().is_v = balance.isV;
    m_tixianBtn->setEnabled(balance.isV);
}

void V2MyPageViewController::goDetial()
{
    navigationController()->pushViewController(new V2DetialHistoryViewController, true);
}

void V2MyPageViewController::tixian()
{
    navigationController()->pushViewController(new V2TixianViewController, true);
}
