/*
 * Wires the outside services at launch, builds the window, and then takes in URLs, push messages
 * and state changes. A push message goes through didReceiveRemoteNotification to
 * addMessageFromRemoteNotification, which stores it, refreshes the unread badge and, when the
 * message brought the application to the front, posts "PresentView". presentView answers by
 * cutting the screen stack back to the home feed and pushing the inbox. Launch order matters: the
 * observer must be in place before a launch message is handled, and a request made before a root
 * screen exists waits in m_inboxPending until the end of launch.
 */
#include "AppDelegate.h"

#include "NotificationBanner.h"
#include "TishiSound.h"
#include "V5FirstViewController.h"
#include "app/AppKeys.h"
#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "feed/V4IndexViewController.h"
#include "feed/voice/MyAudioPlayer.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/ChatPlatform.h"
#include "platform/services/LocalChatPlatform.h"
#include "platform/services/LocalPaymentPlatform.h"
#include "platform/services/MapService.h"
#include "platform/services/PaymentPlatform.h"
#include "platform/services/PushService.h"
#include "platform/services/Services.h"
#include "platform/services/ShareService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PaymentPanel.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "tabbar/wallet/payment/WeChatPayManager.h"
#include "usercentre/V5MessViewController.h"
#include "usercentre/core/V5MessInbox.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

using platform::Services;

namespace {

const QString kPresentView = QStringLiteral("PresentView");
// The system sound that makes the phone vibrate.
constexpr int kVibrateSound = 4095;

// Payment results are only written to the log here; no state changes with them.
void logResult(const QVariantMap &result)
{
    qInfo().noquote() << "result =" << result;
}

// The banner text of `aps`.`alert`: a text, or the body of an alert dictionary.
QString alertText(const QVariantMap &aps)
{
    const QVariant alert = aps.value("alert");
    if (alert.typeId() == QMetaType::QVariantMap)
        return alert.toMap().value("body").toString();
    if (alert.typeId() == QMetaType::QVariantList)
        return {};
    // Other types are turned into text, so the number 5 gives "5", and a missing alert gives an
    // empty text.
    return alert.toString();
}

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
    // The opener captures this object, so the destructor has to take it back.
    Services::setURLOpener([this](const QUrl &url) { return openURL(url); });
}

AppDelegate::~AppDelegate()
{
    // These handlers all capture this object and would otherwise be called on a dead one. They are
    // emptied before the window is deleted, because handling a notification uses the window.
    Services::setURLOpener({});
    Services::push().setRegistrationHandlers({}, {}, {});
    Services::push().setNotificationHandler({});
    delete m_window;
}

V4IndexViewController *AppDelegate::test() const
{
    return m_test.data();
}

bool AppDelegate::willFinishLaunchingWithOptions(const QVariantMap &launchOptions)
{
    platform::Application &application = platform::Application::shared();
    application.setApplicationIconBadgeNumber(application.applicationIconBadgeNumber() + 1);
    const QVariantMap notification = launchOptions.value(RemoteNotificationKey).toMap();
    // The type is compared as text, so both the number 2 and the text "2" set the jump flag.
    if (!notification.isEmpty()
        && notification.value("info").toMap().value("type").toString() == QLatin1String("2"))
        PublicData::share().isJump = true;
    return true;
}

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap &launchOptions)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();

    // 1. The request to show the inbox, observed once.
    if (!m_observing) {
        // A second observer would make one request push the inbox twice, should launch run again
        // on the same object.
        m_observing = true;
        platform::NotificationCenter::defaultCenter().addObserver(
            this, kPresentView, [this](const platform::Notification &n) { presentView(n); });
    }

    // 2. A guest until someone signs in.
    if (!defaults.objectForKey(DefaultsKeys::vy_userid).isValid())
        defaults.setObject(QString(DefaultsKeys::guestUserId), DefaultsKeys::vy_userid);

    // 3, 4. Analytics.
    Services::analytics().startWithAppkey(AppKeys::appKey, 1, QString(""));
    Services::analytics().setAppVersion(platform::DeviceFacts::instance().shortVersion());

    // 5. Push: its answers come back to this delegate.
    platform::PushService &push = Services::push();
    // The handlers are installed before push is started and before registrationMessage asks for a
    // token, so an answer that comes at once already has a receiver.
    push.setRegistrationHandlers(
        [this](const QByteArray &token) {
            didRegisterForRemoteNotificationsWithDeviceToken(token);
        },
        [this](const QString &error) { didFailToRegisterForRemoteNotificationsWithError(error); },
        [this](int types) { didRegisterUserNotificationSettings(types); });
    push.setNotificationHandler(
        [this](const QVariantMap &payload, platform::ApplicationState state) {
            // A tapped notification brings the application to the front first, as
            // on the phone.
            if (state == platform::ApplicationState::Background) {
                // The order of these three calls decides what happens. The first sets
                // m_isBackground, which makes the message in the second open the inbox, and the
                // third clears the flag again. In the other branch the flag is normally false, so
                // the message is stored and the screens stay as they are.
                applicationWillEnterForeground();
                didReceiveRemoteNotification(payload);
                applicationDidBecomeActive();
            } else {
                didReceiveRemoteNotification(payload);
            }
        });
    push.startWithAppkey(AppKeys::appKey, launchOptions);
    push.setLogEnabled(true);
    // The banner for an arriving message comes from didReceiveRemoteNotification.
    push.setAutoAlert(false);

    // 6. Share service.
    initUmeng();

    // 7. Push registration.
    registrationMessage();

    // 8. Map service.
    if (!Services::map().start(AppKeys::mapKey))
        qWarning().noquote() << "manager start failed!";

    // 9. Audio session.
    platform::AudioSession &session = platform::AudioSession::sharedInstance();
    session.setActive(true);
    session.setCategory(platform::AudioSession::Category::Playback);

    // 10. The folder of voice clips, recordings and head pictures.
    const QString taviAmr = QDV::getDocumentPath("TaviAmr");
    if (!QDV::folderIsHaved(taviAmr))
        QDV::creatFolder(taviAmr);

    // 11. The window.
    m_window = new platform::PhoneWindow(platform::Screen::portraitSize());
    m_window->setBackgroundColor(Qt::black);
    // The local payment platforms ask the user over this window, as their applications would.
    auto *localChat = dynamic_cast<platform::LocalChatPlatform *>(&Services::chat());
    // Each cast gives null when the service is a different implementation, so the panel may be
    // handed a null platform, and the pay server is set only for the local chat platform.
    platform::PaymentPanel::attach(
        m_window, dynamic_cast<platform::LocalPaymentPlatform *>(&Services::payment()), localChat);
    if (localChat)
        localChat->setPayServer([] { return QUrl(WeChatPayManager::unifiedOrderUrl()); });

    // 12. A launch by notification keeps its message (and asks for the inbox).
    const QVariantMap notification = launchOptions.value(RemoteNotificationKey).toMap();
    // Passing false posts "PresentView" at once. The window has no root yet, so presentView only
    // notes the request, and showPendingInbox carries it out at the end of launch.
    if (!notification.isEmpty())
        addMessageFromRemoteNotification(notification, false);

    // 13. Chat platform.
    Services::chat().registerApp(AppKeys::wxAppId, AppKeys::wxDescription());

    // 14. The guide on the first run, else the home feed.
    if (!isFirst()) {
        // Reached only when isFirst returned false. On a first run it has already made the guide
        // the root, and m_test stays empty.
        m_test = new V4IndexViewController;
        auto *navigation = new platform::NavigationController(m_test);
        m_window->setRootViewController(navigation);
        m_window->makeKeyAndVisible();
    }
    // The inbox asked for before any root existed opens now that one does.
    showPendingInbox();
    return true;
}

// More than a question: on a first run it also resets the user to a guest, records the run and
// shows the guide. It therefore needs m_window to exist, and a second call returns false because
// the first one stored the key.
bool AppDelegate::isFirst()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Only the presence of the key counts, not its value.
    if (defaults.objectForKey(DefaultsKeys::isFirst).isValid())
        return false;
    defaults.setObject(QString(DefaultsKeys::guestUserId), DefaultsKeys::vy_userid);
    defaults.setObject(QString(DefaultsKeys::firstRunDone), DefaultsKeys::isFirst);
    PublicData &data = PublicData::share();
    data.tokenid = QString("");
    data.lon = QString("");
    data.lat = QString("");
    data.city = QString("");
    auto *navigation = new platform::NavigationController(new V5FirstViewController);
    m_window->setRootViewController(navigation);
    m_window->makeKeyAndVisible();
    return true;
}

void AppDelegate::initUmeng()
{
    platform::ShareService &share = Services::share();
    share.setAppKey(AppKeys::appKey);
    share.setLogEnabled(true);
    share.setSupportedInterfaceOrientations(30);
    share.setWXAppId(AppKeys::wxAppId, AppKeys::wxAppSecret, AppKeys::wxShareURL);
    share.openSinaSSO(AppKeys::sinaRedirectURL);
    share.setQQAppId(AppKeys::qqAppId, AppKeys::qqAppKey, AppKeys::qqShareURL);
}

// Routes by the URL's host. The payment platform is offered every URL first; "platformapi" then
// goes to its authorisation step and ends there, "pay" goes to the chat platform, and the rest
// goes to the share service, whose answer is returned.
bool AppDelegate::openURL(const QUrl &url, const QString &, const QVariant &)
{
    platform::PaymentPlatform &payment = Services::payment();
    payment.processOrderWithPaymentResult(url, logResult);
    if (url.host() == QLatin1String("platformapi")) {
        payment.processAuthResult(url, logResult);
        return true;
    }
    if (!url.isEmpty() && url.host() == QLatin1String("pay")) {
        qInfo().noquote() << "微信支付";
        // This object is passed as the delegate, so the chat platform's answer arrives in onResp.
        return Services::chat().handleOpenURL(url, this);
    }
    return Services::share().handleOpenURL(url);
}

// Narrower than openURL: only the host "pay" is passed on. Any other URL is logged and reported as
// handled, without reaching the payment platform or the share service.
bool AppDelegate::handleOpenURL(const QUrl &url)
{
    qInfo().noquote()
        << QStringLiteral("1url = %1   [url host] = %2").arg(url.toString(), url.host());
    if (!url.isEmpty() && url.host() == QLatin1String("pay")) {
        qInfo().noquote() << "微信支付11111111111111111";
        return Services::chat().handleOpenURL(url, this);
    }
    return true;
}

// Answers other than payments are ignored. For a payment only the log differs: 0 counts as paid,
// -2 as cancelled by the user, and anything else, such as -1, as failed.
void AppDelegate::onResp(const platform::ChatResponse &response)
{
    if (response.kind != platform::ChatResponse::Kind::Pay)
        return;
    if (response.errCode == -2)
        qInfo().noquote() << "用户取消支付";
    else if (response.errCode == 0)
        qInfo().noquote() << "支付成功";
    else
        qInfo().noquote() << "支付失败";
}

void AppDelegate::applicationWillResignActive()
{
    Services::map().willBackGround();
}

void AppDelegate::applicationDidEnterBackground() { }

void AppDelegate::applicationWillEnterForeground()
{
    platform::Application::shared().setApplicationIconBadgeNumber(0);
    // Despite its name, the flag is set on the way back to the front, not on leaving it. It marks
    // the short span up to applicationDidBecomeActive in which an arriving message may open the
    // inbox.
    m_isBackground = true;
}

void AppDelegate::applicationDidBecomeActive()
{
    Services::map().didForeground();
    Services::share().applicationDidBecomeActive();
    // Only the notification that brought the application back may open the inbox;
    // one that arrives once the application is in front must leave the screens
    // alone.
    m_isBackground = false;
}

void AppDelegate::applicationWillTerminate() { }

void AppDelegate::applicationDidReceiveMemoryWarning() { }

void AppDelegate::registrationMessage()
{
    // This also wipes the one that willFinishLaunchingWithOptions added to the badge.
    platform::Application::shared().setApplicationIconBadgeNumber(0);
    const QVariantList actions {
        QVariantMap {{"identifier", "action"},
                     {"title", "Accept"},
                     {"activationMode", "foreground"},
                     {"authenticationRequired", true},
                     {"destructive", true}},
        QVariantMap {
            {"identifier", "action2"}, {"title", "Reject"}, {"activationMode", "background"}},
    };
    const QVariantList categories {QVariantMap {{"identifier", "alert"}, {"actions", actions}}};
    // The same set of types goes to both registrations below, so the settings and the remote
    // registration agree.
    const int types = platform::PushService::Badge | platform::PushService::Sound
        | platform::PushService::Alert;
    Services::push().registerUserNotificationSettings(types, categories);
    Services::push().registerForRemoteNotifications(types);
}

void AppDelegate::didRegisterUserNotificationSettings(int types)
{
    qInfo().noquote() << types;
}

// The token is saved in the defaults and in PublicData for every user, but uploaded from here only
// for a guest.
void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken)
{
    const QString description = dataDescription(deviceToken);
    qInfo().noquote() << "regisger success:" + description;
    Services::push().registerDeviceToken(deviceToken);

    QString token = description;
    // Leaves the bare hex digits: "<0a1b2c3d 4e>" becomes "0a1b2c3d4e".
    token.remove('<').remove('>').remove(' ');
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setObject(token, DefaultsKeys::vytoken);
    defaults.synchronize();
    PublicData::share().tokenid = token;

    const QString userId = defaults.stringForKey(DefaultsKeys::vy_userid);
    // Someone who has signed in has another id, so the method stops here with the token already
    // stored.
    if (userId != DefaultsKeys::guestUserId)
        return;
    const QVariantMap parameters {{"user_id", userId}, {"token", token}, {"is_ios", "1"}};
    QVariantMap body = QDV::dataForm(parameters);
    // Added to the map that dataForm returns, not to its input; the value is the token stored just
    // above.
    body.insert(QStringLiteral("imei"), PublicData::share().tokenid);
    QDVNetworkManager::share()->putToken(
        body,
        [](const QVariant &, bool success) {
            if (success)
                qInfo().noquote() << "token上传成功";
        },
        this);
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const QString &error)
{
    qWarning().noquote() << "apns -> 注册推送功能时发生错误， 错误信息:\n" + error;
}

// Vibrates here and once more in addMessageFromRemoteNotification, so a message arriving this way
// raises vibrationCount by 2, while a launch message raises it by 1.
void AppDelegate::didReceiveRemoteNotification(const QVariantMap &userInfo)
{
    vibrate();
    // Before launch has made the window there is nothing to show a banner on, but the message is
    // still stored.
    if (m_window) {
        NotificationBanner::show(m_window, alertText(userInfo.value("aps").toMap()),
                                 Extension::colorWithHexString("#f25771"),
                                 [] { qInfo().noquote() << "Completed"; });
    }
    // The flag is inverted: a message that brought the application back passes false, which opens
    // the inbox. It is cleared right after, so the next message does not open the inbox again.
    addMessageFromRemoteNotification(userInfo, !m_isBackground);
    m_isBackground = false;
}

// Stores the message in either case. With updateUI true nothing else happens to the screens apart
// from the badge; with false the inbox is requested as well.
void AppDelegate::addMessageFromRemoteNotification(const QVariantMap &userInfo, bool updateUI)
{
    Services::push().didReceiveRemoteNotification(userInfo);

    // The application's own part: a JSON text, or (from a lenient sender) an
    // object.
    const QVariant own = userInfo.value("aps").toMap().value("zidingyi");
    // Stays invalid when the part is missing, of another type or unreadable. toMap then gives an
    // empty map, and the message is still added to the inbox.
    QVariant parsed;
    if (own.typeId() == QMetaType::QVariantMap)
        parsed = own;
    else if (own.typeId() == QMetaType::QString)
        parsed = dictionaryWithJsonString(own.toString());

    const QString sound = TishiSound::path();
    if (!sound.isEmpty())
        MyAudioPlayer::share1()->playWihtUrl(QUrl::fromLocalFile(sound));
    vibrate();

    // Rounded to the nearest whole number, so 12.6 is stored as 13.
    const qint64 now = std::llround(platform::Clock::instance().timeIntervalSince1970());
    V5MessInbox::addMessage(parsed.toMap(), now);
    // Counted after the message is added, so that the new one is included.
    updateBadge(V5MessInbox::unreadCount());

    if (!updateUI)
        platform::NotificationCenter::defaultCenter().postNotification(kPresentView, parsed);
}

void AppDelegate::updateBadge(int unread)
{
    // Empty on a first run, and emptied by QPointer once the home feed is destroyed; the badge is
    // then left alone.
    if (!m_test)
        return;
    platform::Label *badge = m_test->countLab();
    if (!badge)
        return;
    if (unread > 0) {
        badge->setText(QString::number(unread));
        badge->show();
    } else {
        badge->hide();
    }
}

void AppDelegate::presentView(const platform::Notification &)
{
    // A missing window, a missing root and a root that is not a navigation controller all end up
    // as null here.
    auto *navigation = qobject_cast<platform::NavigationController *>(
        m_window ? m_window->rootViewController() : nullptr);
    if (!navigation) {
        // Launch by notification: no screen exists yet to show the inbox over.
        m_inboxPending = true;
        return;
    }
    m_inboxPending = false;
    // Screens presented over the stack go with it.
    for (int guard = 0; guard < 16; ++guard) {
        platform::ViewController *front = m_window->frontViewController();
        // Ends once the navigation controller itself is in front. The limit of 16 rounds keeps the
        // loop finite if a dismissal leaves the same screen in front.
        if (!front || front == navigation)
            break;
        front->dismissViewController(false);
    }
    // The stack is rebuilt on the home feed: the one made at launch, else the one
    // the guide pushed. With no home feed yet (the guide alone) the inbox goes
    // over the guide.
    const QList<platform::ViewController *> stack = navigation->viewControllers();
    // Starts at the full size, meaning that nothing is cut. For a stack of guide, home, chat,
    // detail the home feed is found at index 1, keep becomes 2, and the inbox is pushed as the
    // third screen. An inbox already open above the home feed is cut away too, so two do not pile
    // up.
    qsizetype keep = stack.size();
    for (qsizetype i = 0; i < stack.size(); ++i) {
        // With a home feed from launch only that very object counts; otherwise the first screen of
        // its type does.
        const bool isHome = m_test ? stack[i] == m_test.data()
                                   : qobject_cast<V4IndexViewController *>(stack[i]) != nullptr;
        if (isHome) {
            keep = i + 1;
            break;
        }
    }
    if (keep < stack.size())
        navigation->setViewControllers(stack.mid(0, keep), false);
    navigation->pushViewController(new V5MessViewController, true);
    m_window->makeKeyAndVisible();
}

void AppDelegate::showPendingInbox()
{
    // Calls presentView directly with an empty notification, which is enough because presentView
    // does not read its argument.
    if (m_inboxPending)
        presentView({kPresentView, {}, {}});
}

QVariant AppDelegate::dictionaryWithJsonString(const QString &jsonString)
{
    // Only a null text is turned away silently; text that fails to parse is also logged.
    if (jsonString.isNull())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(jsonString.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << "json解析失败：" + error.errorString();
        return {};
    }
    // Valid JSON can still be something else: "[1, 2]" parses without error but is logged and
    // gives nothing.
    if (!document.isObject()) {
        qWarning().noquote() << "json解析失败：" + QStringLiteral("not an object");
        return {};
    }
    return document.object().toVariantMap();
}

QString AppDelegate::dataDescription(const QByteArray &data)
{
    QString text = QStringLiteral("<");
    const QString hex = QString::fromLatin1(data.toHex());
    // Eight hex digits are four bytes, so five bytes give "<0a1b2c3d 4e>" with a short last group,
    // and no bytes give "<>".
    for (qsizetype i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            text += ' ';
        text += hex.mid(i, 8);
    }
    return text + '>';
}

// A missing file gives 0, the same as an empty one, so callers cannot tell the two apart.
qint64 AppDelegate::fileSizeAtPath(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

void AppDelegate::removeNotification()
{
    Services::push().cancelAllLocalNotifications();
}

void AppDelegate::vibrate()
{
    ++m_vibrations;
    qDebug() << "vibrate" << kVibrateSound;
}
