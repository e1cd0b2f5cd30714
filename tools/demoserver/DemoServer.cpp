#include "DemoServer.h"

#include "DemoContent.h"
#include "DemoReplies.h"

#include "network/wire/ByteRange.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTextStream>
#include <cstdio>

namespace demo {

using namespace replies;

namespace {

QByteArray mimeFor(const QString &name)
{
    if (name.endsWith(QLatin1String(".png")))
        return "image/png";
    if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".jpeg")))
        return "image/jpeg";
    if (name.endsWith(QLatin1String(".mp4")))
        return "video/mp4";
    if (name.endsWith(QLatin1String(".amr")))
        return "audio/amr";
    return "application/octet-stream";
}

} // namespace

DemoServer::DemoServer(const QString &dataDir, QObject *parent)
    : wire::HttpServer(parent)
    , m_dataDir(QDir(dataDir).absolutePath())
{
    QDir().mkpath(m_dataDir + QStringLiteral("/uploads"));
    m_store = std::make_unique<DemoStore>(m_dataDir + QStringLiteral("/demo.db"));
    m_content = new DemoContent(m_dataDir + QStringLiteral("/media"), this);
    m_printCode = [](const QString &line) {
        QTextStream out(stdout);
        out << line << Qt::endl;
    };
    addRoutes();
}

DemoServer::~DemoServer() = default;

bool DemoServer::listenOnLoopback(quint16 port)
{
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

void DemoServer::listenOnLoopbackWhenReady(quint16 port)
{
    auto open = [this, port] {
        Q_EMIT ready(listenOnLoopback(port));
    };
    if (m_content->isFinished()) {
        QMetaObject::invokeMethod(this, open, Qt::QueuedConnection);
        return;
    }
    connect(m_content, &DemoContent::finished, this, open, Qt::SingleShotConnection);
    m_content->generate();
}

QString DemoServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

void DemoServer::setCodePrinter(std::function<void(const QString &)> printer)
{
    m_printCode = std::move(printer);
}

void DemoServer::handleRequest(const WireRequest &request, QTcpSocket *socket)
{
    if (serveFile(request, socket))
        return;
    const HttpResponse response = respond(request);
    QByteArray bytes = response.serialize();
    if (request.method == "HEAD")
        bytes.chop(response.body.size());
    socket->write(bytes);
}

void DemoServer::route(const QString &path, Handler handler)
{
    m_routes.insert(path, std::move(handler));
}

HttpResponse DemoServer::respond(const WireRequest &request)
{
    const auto it = m_routes.constFind(request.path);
    if (it == m_routes.constEnd()) {
        HttpResponse response = fail(0, QStringLiteral("未知接口"));
        response.status = 404;
        return response;
    }
    return it.value()(request);
}

void DemoServer::addRoutes()
{
    using R = const WireRequest &;
    // Sign-in, account and push token.
    route("MobileLogin/Login", [this](R r) { return phoneLogin(r); });
    route("ThreePartyLogin/Login", [this](R r) { return platformLogin(r); });
    route("chat/sns/userinfo", [this](R r) { return chatUserInfo(r); });
    route("Code/SendOut", [this](R r) { return registrationCode(r); });
    route("MobileRegister/Register", [this](R r) { return registration(r); });
    route("Code/FindBack", [this](R r) { return resetCode(r); });
    route("ForgetPassword/Forget", [this](R r) { return passwordReset(r); });
    route("Token/Information", [this](R r) { return pushToken(r); });
    route("index.php/Test/index", [](R r) {
        return ok(5005, QStringLiteral("上传成功"), QVariantMap {{"count", r.files.size()}});
    });
    route("MessageReturn/info", [](R) { return ok(5701, QStringLiteral("已收到")); });

    // Home feed, video page, collections, feedback and profile.
    route("HomePage/Information/", [this](R r) { return feed(r); });
    route("QuestionList/Information/", [this](R r) { return videoComments(r); });
    route("Collection/Up", [this](R r) { return collect(r, true); });
    route("Collection/Down", [this](R r) { return collect(r, false); });
    route("QuestionClickLike/Information", [this](R r) { return like(r); });
    route("PutQuestion/Information", [this](R r) { return comment(r); });
    route("PersonalCollection/Information/", [this](R r) { return collectionList(r); });
    route("PersonalCollection/Delete", [this](R r) { return collectionDelete(r); });
    route("LiveDetails/Information/", [this](R r) { return videoDetail(r, 1101, 1102); });
    route("FeedBack/Information", [this](R r) { return feedback(r); });
    route("PersonalInformationModification/Edit", [this](R r) { return profileEdit(r); });
    route("PersonalInformation/Information", [this](R r) { return profileInfo(r); });

    // The tab-bar screens: the same videos, and empty lists where the demo has nothing.
    route("Banner/Information", [this](R r) {
        QVariantList banners;
        for (int id : {2, 4, 7})
            banners.append(
                QVariantMap {{"demand_id", QString::number(id)},
                             {"image", base(r) + "media/" + DemoContent::courseFile(id)}});
        return ok(7001, QString(), banners);
    });
    route("Choice/Information/", [this](R r) { return picks(r); });
    route("CourseDetails/Information", [this](R r) { return courseDetail(r); });
    route("Enroll/Up", [this](R r) { return enrolment(r, true); });
    route("Enroll/Down", [this](R r) { return enrolment(r, false); });
    route("QuestionList/Information", [this](R r) { return questions(r); });
    route("ApplyGuest/Information", [this](R r) { return guestApplication(r); });
    route("PersonalCollection/Information", [this](R r) { return myCollections(r); });
    route("LiveDetails/Information", [this](R r) { return liveDetail(r); });
    route("Review/Information", [this](R r) { return pastEpisodes(r); });
    route("GuestReply/Information", [this](R r) { return guestReplies(r); });
    route("Activity/Information", [this](R r) { return activity(r); });
    route("PersonalActivity/Information", [this](R r) { return myActivities(r); });
    route("PersonalComments/ReturnMyself", [this](R r) { return receivedComments(r); });
    route("PersonalComments/Myself", [this](R r) { return sentComments(r); });
    route("PersonalComments/Delete", [this](R r) { return commentDelete(r); });
    route("PersonalAppointment/Information", [this](R r) { return reservations(r); });
    route("Consultation/Page", [this](R r) { return consultationPage(r); });

    // Wallet and payments: a wallet per user with a balance, a withdrawal password, bound
    // accounts and withdrawals.
    route("GetWoDeQianBao/info", [this](R r) { return ok(4501, QString(), walletInfo(r)); });
    route("WoolHistory/Withdraw", [this](R r) { return withdrawalHistory(r); });
    route("WoolHistory/Payment", [this](R r) { return incomeHistory(r); });
    route("WoolAccountNumber/Information", [this](R r) { return walletAccounts(r); });
    route("Code/WidthCode", [this](R r) { return walletCode(r, QStringLiteral("提现")); });
    route("Code/ForgetWidthCode",
          [this](R r) { return walletCode(r, QStringLiteral("找回提现密码")); });
    route("WoolPassword/Information", [this](R r) { return walletPassword(r); });
    route("WoolVerification/Telphone", [this](R r) { return walletPhoneCheck(r); });
    route("WoolVerification/Password", [this](R r) { return walletPasswordCheck(r); });
    route("WoolWidth/Information", [this](R r) { return withdrawal(r); });
    route("WoolWidth/ZhifubaoBinding", [this](R r) { return walletBinding(r); });
    route("WoolVerification/ForgetPassword", [this](R r) { return walletIdentityCheck(r); });
    route("PersonalWool/Information", [this](R r) { return woolBalance(r); });
    route("WeiXin/CreateOrderid", [this](R r) { return createOrder(r, true); });
    route("ZhiFuBao/CreateOrderid", [this](R r) { return createOrder(r, false); });
    // The platforms' payment notifications settle orders; the chat platform's own payment
    // host (unified orders, and the payer's confirmation from its application) is played
    // here as well.
    route("ZhiFuBao/notify_url", [this](R r) { return platformNotification(r); });
    route("WeiXin/notify_url", [this](R r) { return chatNotification(r); });
    route("pay/unifiedorder", [this](R r) { return unifiedOrder(r); });
    route("pay/confirm", [this](R r) { return chatPayConfirm(r); });
}

QString DemoServer::base(const WireRequest &request) const
{
    // Addresses in replies follow the address the client used, so they work whether it
    // wrote 127.0.0.1 or localhost.
    const QByteArray host = request.header("Host");
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]+)?$"));
    if (!host.isEmpty() && safe.match(QString::fromLatin1(host)).hasMatch())
        return QStringLiteral("http://%1/").arg(QString::fromLatin1(host));
    return baseUrl();
}

qint64 DemoServer::signedIn(const WireRequest &request) const
{
    bool ok = false;
    const qint64 id = request.arg(QStringLiteral("user_id")).toLongLong(&ok);
    if (!ok || id <= 0 || !m_store->user(id))
        return 0;
    return id;
}

QString DemoServer::sendCode(const QString &phone, const QString &purpose)
{
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6,
                                                  10, QLatin1Char('0'));
    m_store->saveCode(phone, purpose, code);
    m_lastCodes.insert(phone, code);
    if (m_printCode)
        m_printCode(QStringLiteral("验证码 (%1) %2: %3").arg(purpose, phone, code));
    return code;
}

QString DemoServer::saveUpload(const WireRequest::FilePart *file, const QString &prefix,
                               const QString &base)
{
    if (!file || file->content.isEmpty() || file->content.size() > 8 * 1024 * 1024)
        return {};
    const QImage image = QImage::fromData(file->content);
    if (image.isNull())
        return {};
    const QString name = QStringLiteral("%1-%2-%3.png")
                             .arg(prefix)
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(QRandomGenerator::global()->bounded(100000));
    // Stored as PNG whatever came in, so a reply never serves the sender's bytes unchecked.
    if (!image.save(m_dataDir + QStringLiteral("/uploads/") + name, "PNG"))
        return {};
    return base + QStringLiteral("uploads/") + name;
}

bool DemoServer::serveFile(const WireRequest &request, QTcpSocket *socket) const
{
    QString folder;
    QString name;
    bool honourRange = true;
    wire::StreamOptions options;
    if (request.path.startsWith(QLatin1String("media/"))) {
        folder = QStringLiteral("media");
        name = request.path.mid(6);
        // The test download of the live tab and the video detail screen fetches the sample.
        if (name == QLatin1String("test.mp4"))
            name = DemoContent::sampleFile();
    } else if (request.path.startsWith(QLatin1String("uploads/"))) {
        folder = QStringLiteral("uploads");
        name = request.path.mid(8);
    } else if (request.path.startsWith(QLatin1String("download/"))) {
        // The sample video again, served the ways a download must survive: a server that
        // ignores Range, one that stops sending half way and one that drops the connection.
        const QStringList parts = request.path.split('/');
        if (parts.size() != 3 || parts.at(2) != DemoContent::sampleFile())
            return false;
        folder = QStringLiteral("media");
        name = parts.at(2);
        const qint64 half = QFileInfo(m_dataDir + QStringLiteral("/media/") + name).size() / 2;
        if (parts.at(1) == QLatin1String("norange"))
            honourRange = false;
        else if (parts.at(1) == QLatin1String("stall"))
            options.stallAfter = half;
        else if (parts.at(1) == QLatin1String("cut"))
            options.cutAfter = half;
        else
            return false;
    } else {
        return false;
    }
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_\\-]+\\.[A-Za-z0-9]+$"));
    if (!safeName.match(name).hasMatch()) {
        socket->write(HttpResponse::text("not found", "text/plain", 404).serialize());
        return true;
    }
    wire::serveFile(socket, request, m_dataDir + '/' + folder + '/' + name, mimeFor(name),
                    honourRange, options);
    return true;
}

} // namespace demo
