#include "V3ForgetViewController.h"

#include "AccountForm.h"
#include "AccountReply.h"
#include "TextLimit.h"
#include "VerificationCountdown.h"

#include "app/state/DefaultsKeys.h"
#include "common/QDV.h"
#include "common/ui/Toast.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

#include <QDebug>
#include <QLineEdit>

using platform::Screen;
using platform::ViewHelpers::setUserInteractionEnabled;

V3ForgetViewController::V3ForgetViewController(QObject *parent)
    : RootViewController(parent)
{
    setObjectName("V3ForgetViewController");
}

void V3ForgetViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent);
    setviews();
}

void V3ForgetViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    navigationController()->setNavigationBarHidden(true);
    if (platform::TabBarController *tabs = tabBarController())
        tabs->tabBar()->setHidden(true);
}

void V3ForgetViewController::viewWillDisappear(bool animated)
{
    RootViewController::viewWillDisappear(animated);
    navigationController()->setNavigationBarHidden(false);
    if (platform::TabBarController *tabs = tabBarController())
        tabs->tabBar()->setHidden(false);
}

void V3ForgetViewController::setviews()
{
    QWidget *root = view();
    AccountForm::background(root);

    auto *backButton = new platform::Button(root);
    backButton->setObjectName("backButton");
    backButton->setGeometry(Screen::rect(10, 30, 40, 40));
    backButton->setImage(platform::imageNamed(QStringLiteral("back")));
    backButton->setImageEdgeInsets(0, 0, Screen::w(22), Screen::w(22));
    connect(backButton, &platform::Button::clicked, this, &V3ForgetViewController::back);

    auto *title = new platform::Label(root);
    title->setObjectName("titleLabel");
    title->setGeometry(Screen::rect(0, 30, 320, 20));
    title->setText(QStringLiteral("修改密码"));
    title->setTextColor(Qt::white);
    title->setFontSize(18, true);
    title->setAlignment(Qt::AlignCenter);

    AccountForm::fieldFrame(root, 48, 127, 224, 38);
    m_TFphone = AccountForm::field(root, 65, 127, 190, 38, QStringLiteral("请输入手机号"),
                                   QStringLiteral("TFphone"));
    m_TFphone->setInputMethodHints(Qt::ImhPreferNumbers);
    AccountForm::divider(root, 180, 132, 1, 28);
    platform::Button *code = AccountForm::codeButton(root, 180, 127, 80, 38);
    connect(code, &platform::Button::clicked, this, [this, code] { startTime(code); });

    AccountForm::fieldFrame(root, 48, 189, 224, 38);
    m_TFCode = AccountForm::field(root, 65, 189, 190, 38, QStringLiteral("请输入验证码"),
                                  QStringLiteral("TFCode"));

    AccountForm::fieldFrame(root, 48, 251, 224, 38);
    m_TFPW = AccountForm::field(root, 65, 251, 190, 38, QStringLiteral("请输入新的密码"),
                                QStringLiteral("TFPW"));
    m_TFPW->setEchoMode(QLineEdit::Password);

    AccountForm::fieldFrame(root, 48, 313, 224, 38);
    m_TFREPW = AccountForm::field(root, 65, 313, 190, 38, QStringLiteral("请再次输入新的密码"),
                                  QStringLiteral("TFREPW"));
    m_TFREPW->setEchoMode(QLineEdit::Password);

    m_tipMes = AccountForm::tipLine(root, 0, 365, 320, 20);
    m_BtnLogin = AccountForm::mainButton(root, 48, 399, 224, 38, QStringLiteral("完成"),
                                         QStringLiteral("BtnLogin"));
    connect(m_BtnLogin, &platform::Button::clicked, this, &V3ForgetViewController::goResume);

    for (QLineEdit *field : {m_TFphone.data(), m_TFCode.data(), m_TFPW.data(), m_TFREPW.data()}) {
        connect(field, &QLineEdit::textEdited, this, [this, field] { textChange(field); });
        field->installEventFilter(this);
    }
}

void V3ForgetViewController::textChange(QLineEdit *field)
{
    // Changes count only while the screen is in front, as the phone's observer does.
    if (!isAppearing())
        return;
    if (field == m_TFphone)
        TextLimit::apply(m_TFphone, phoneLimit);
    else if (field == m_TFPW)
        TextLimit::apply(m_TFPW, passwordLimit);
    else if (field == m_TFREPW)
        TextLimit::apply(m_TFREPW, passwordLimit);
    const bool complete = m_TFphone->text().size() == phoneLimit && !m_TFPW->text().isEmpty()
        && !m_TFREPW->text().isEmpty() && !m_TFCode->text().isEmpty();
    AccountForm::setActiveLook(m_BtnLogin, complete);
    setUserInteractionEnabled(m_BtnLogin, complete);
}

void V3ForgetViewController::startTime(platform::Button *button)
{
    const QString phone = m_TFphone->text();
    if (phone.size() != phoneLimit) {
        Toast::showTitle(QString(), QStringLiteral("请输入正确手机号"), view(), 2.0f);
        return;
    }
    const QVariantMap params {{QStringLiteral("phone_number"), phone}};
    const QVariantMap dic {{QStringLiteral("data"), QDV::jiami(QDV::dictionaryToJson(params))}};
    QPointer<V3ForgetViewController> guard(this);
    QDVNetworkManager::share()->yanCode(
        dic,
        [guard](const QVariant &result, bool success) {
            if (!guard)
                return;
            if (success) {
                qDebug().noquote() << QDV::dictionaryToJson(result.toMap());
                return;
            }
            Toast::showTitle(QString(), result.toString(), guard->view(), 2.0f);
        },
        this);
    VerificationCountdown::start(button);
}

void V3ForgetViewController::goResume()
{
    const QString password = m_TFPW->text();
    const QString repeat = m_TFREPW->text();
    const QString phone = m_TFphone->text();
    const QString code = m_TFCode->text();
    if (!(password.size() > 5 && repeat.size() >= 6 && phone.size() == phoneLimit
          && !code.isEmpty())) {
        showTip(QStringLiteral("请填写正确信息"));
        return;
    }
    if (repeat != password) {
        showTip(QStringLiteral("两次密码不一致"));
        return;
    }
    const QVariantMap params {{QStringLiteral("phone_number"), phone},
                              {QStringLiteral("password"), password},
                              {QStringLiteral("code"), code}};
    const QVariantMap dic {{QStringLiteral("data"), QDV::jiami(QDV::dictionaryToJson(params))}};
    QPointer<V3ForgetViewController> guard(this);
    QDVNetworkManager::share()->wangjiMima(
        dic,
        [guard](const QVariant &result, bool success) {
            if (!guard)
                return;
            const QString userId = success ? AccountReply::userId(result) : QString();
            if (userId.isEmpty()) {
                guard->showTip(QStringLiteral("修改密码失败，请重新修改"));
                return;
            }
            platform::UserDefaults::standard().setObject(userId, QString(DefaultsKeys::vy_userid));
            guard->goBackToOrign();
        },
        this);
}

void V3ForgetViewController::showTip(const QString &tip)
{
    m_tipMes->setText(tip);
    m_tipMes->setHidden(false);
    AccountForm::setActiveLook(m_BtnLogin, false);
    platform::Timer::singleShot(tipMs, this, [this] { resume(); });
}

void V3ForgetViewController::resume()
{
    m_tipMes->setHidden(true);
    AccountForm::setActiveLook(m_BtnLogin, true);
}

void V3ForgetViewController::goBackToOrign()
{
    platform::NavigationController *navigation = navigationController();
    const QList<platform::ViewController *> stack = navigation->viewControllers();
    const qsizetype index = stack.indexOf(this);
    if (index < 0)
        return;
    // Past the sign-in screen below; on a shorter stack, back to its root.
    if (index >= 2)
        navigation->popToViewController(stack.at(index - 2), true);
    else
        navigation->popToRootViewController(true);
}

void V3ForgetViewController::back()
{
    navigationController()->popViewController(true);
}

bool V3ForgetViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == m_TFPW || watched == m_TFREPW)) {
        // The field's top edge, less 40 units, becomes the view's centre.
        const qreal top = watched == m_TFPW ? Screen::w(251) : Screen::w(313);
        AccountForm::moveCentre(view(), top - Screen::w(40), this);
    }
    return RootViewController::eventFilter(watched, event);
}

void V3ForgetViewController::touchesBegan(QMouseEvent *event)
{
    RootViewController::touchesBegan(event);
    for (QLineEdit *field : {m_TFphone.data(), m_TFPW.data(), m_TFCode.data(), m_TFREPW.data()})
        platform::Keyboard::resignFirstResponder(field);
    AccountForm::moveCentre(view(), Screen::bounds().height() / 2.0, this);
}
