#include "DemoServer.h"

#include "DemoContent.h"
#include "DemoReplies.h"

#include "network/wire/ByteRange.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTextStream>
#include <algorithm>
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
    // The folder holds the store, its codes and the users' uploads: the user's alone.
    QDir().mkpath(m_dataDir + QStringLiteral("/uploads"));
    DemoStore::makePrivate(
        m_dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_store = std::make_unique<DemoStore>(m_dataDir + QStringLiteral("/demo.db"));
    m_content = new DemoContent(m_dataDir + QStringLiteral("/media"), this);
    m_printCode = [](const QString &line) {
        QTextStream out(stdout);
        out << line << Qt::endl;
    };
    addRoutes();
    // Any program of the machine may connect: none may hold a connection or memory for ever.
    setIdleTimeout(idleSecs);
    setPendingBytesLimit(maxPendingBytes);
}

DemoServer::~DemoServer()
{
    // Its pictures are prepared on the decoding threads.
    waitForDecodings();
}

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

bool DemoServer::fromApplication(const WireRequest &request) const
{
    // A web page may send to the loopback address (a form or a picture needs no permission)
    // or to a name of its own that it turned into it: a browser's request says where it comes
    // from, in an Origin or in its fetch metadata, or names its own host. The application's
    // calls carry neither and name this server. A browser marks only an address the user
    // typed as from no site, but even that names how it fetches.
    int hosts = 0;
    QByteArray host;
    for (const auto &[name, value] : request.headers) {
        if (name.compare("Origin", Qt::CaseInsensitive) == 0
            || name.compare("Sec-Fetch-Mode", Qt::CaseInsensitive) == 0
            || name.compare("Sec-Fetch-Dest", Qt::CaseInsensitive) == 0
            || (name.compare("Sec-Fetch-Site", Qt::CaseInsensitive) == 0
                && value.trimmed().compare("none", Qt::CaseInsensitive) != 0))
            return false;
        if (name.compare("Host", Qt::CaseInsensitive) == 0) {
            ++hosts;
            host = value.toLower();
        }
    }
    if (hosts != 1)
        return false;
    const QByteArray port = ':' + QByteArray::number(m_port);
    for (const QByteArray &name : {QByteArray("127.0.0.1"), QByteArray("localhost")}) {
        if (host == name + port || (m_port == 80 && host == name))
            return true;
    }
    return false;
}

HttpResponse DemoServer::refusal(int status) const
{
    HttpResponse response = fail(
        0, status == 413 ? QStringLiteral("请求过大") : QStringLiteral("服务器忙，请稍后再试"));
    response.status = status;
    return response;
}

void DemoServer::handleRequest(const WireRequest &request, QTcpSocket *socket)
{
    HttpResponse response;
    if (!fromApplication(request)) {
        response = fail(0, QStringLiteral("拒绝访问"));
        response.status = 403;
    } else if (serveFile(request, socket)) {
        return;
    } else {
        response = respond(request);
    }
    QByteArray bytes = response.serialize(request.persistent);
    if (request.method == "HEAD")
        bytes.chop(response.body.size());
    socket->write(bytes);
}

void DemoServer::route(Method method, const QString &path, Handler handler)
{
    m_routes.insert(path,
                    {method == Get ? QByteArray("GET") : QByteArray("POST"), std::move(handler)});
}

HttpResponse DemoServer::respond(const WireRequest &request)
{
    const auto it = m_routes.constFind(request.path);
    if (it == m_routes.constEnd()) {
        HttpResponse response = fail(0, QStringLiteral("未知接口"));
        response.status = 404;
        return response;
    }
    // Each call is taken only the way the application sends it: a read by GET, anything
    // that changes what the server keeps by POST. Another method runs nothing.
    if (request.method != it->method) {
        HttpResponse response = fail(0, QStringLiteral("请求方式不正确"));
        response.status = 405;
        response.setHeader("Allow", it->method);
        return response;
    }
    // A multipart body that keeps not to its grammar is not read past the fault: what it
    // holds is unknown, and answering from its first parts, or from none, would pass for
    // success (an upload of no files among them).
    if (request.malformedBody) {
        HttpResponse response = fail(0, QStringLiteral("请求内容无法读取"));
        response.status = 400;
        return response;
    }
    return it->handler(request);
}

void DemoServer::addRoutes()
{
    using R = const WireRequest &;
    // Sign-in, account and push token.
    route(Post, "MobileLogin/Login", [this](R r) { return phoneLogin(r); });
    route(Post, "ThreePartyLogin/Login", [this](R r) { return platformLogin(r); });
    route(Get, "chat/sns/userinfo", [this](R r) { return chatUserInfo(r); });
    route(Post, "Code/SendOut", [this](R r) { return registrationCode(r); });
    route(Post, "MobileRegister/Register", [this](R r) { return registration(r); });
    route(Post, "Code/FindBack", [this](R r) { return resetCode(r); });
    route(Post, "ForgetPassword/Forget", [this](R r) { return passwordReset(r); });
    route(Post, "Token/Information", [this](R r) { return pushToken(r); });
    route(Post, "index.php/Test/index", [](R r) {
        return ok(5005, QStringLiteral("上传成功"), QVariantMap {{"count", r.files.size()}});
    });
    route(Post, "MessageReturn/info", [](R) { return ok(5701, QStringLiteral("已收到")); });

    // Home feed, video page, collections, feedback and profile.
    route(Get, "HomePage/Information/", [this](R r) { return feed(r); });
    route(Get, "QuestionList/Information/", [this](R r) { return videoComments(r); });
    route(Post, "Collection/Up", [this](R r) { return collect(r, true); });
    route(Post, "Collection/Down", [this](R r) { return collect(r, false); });
    route(Post, "QuestionClickLike/Information", [this](R r) { return like(r); });
    route(Post, "PutQuestion/Information", [this](R r) { return comment(r); });
    route(Get, "PersonalCollection/Information/", [this](R r) { return collectionList(r); });
    route(Post, "PersonalCollection/Delete", [this](R r) { return collectionDelete(r); });
    route(Get, "LiveDetails/Information/", [this](R r) { return videoDetail(r, 1101, 1102); });
    route(Post, "FeedBack/Information", [this](R r) { return feedback(r); });
    route(Post, "PersonalInformationModification/Edit", [this](R r) { return profileEdit(r); });
    route(Post, "PersonalInformation/Information", [this](R r) { return profileInfo(r); });

    // The tab-bar screens: the same videos, and empty lists where the demo has nothing.
    route(Get, "Banner/Information", [this](R r) {
        QVariantList banners;
        for (int id : {2, 4, 7})
            banners.append(
                QVariantMap {{"demand_id", QString::number(id)},
                             {"image", base(r) + "media/" + DemoContent::courseFile(id)}});
        return ok(7001, QString(), banners);
    });
    route(Get, "Choice/Information/", [this](R r) { return picks(r); });
    route(Get, "CourseDetails/Information", [this](R r) { return courseDetail(r); });
    route(Post, "Enroll/Up", [this](R r) { return enrolment(r, true); });
    route(Post, "Enroll/Down", [this](R r) { return enrolment(r, false); });
    route(Get, "QuestionList/Information", [this](R r) { return questions(r); });
    route(Post, "ApplyGuest/Information", [this](R r) { return guestApplication(r); });
    route(Get, "PersonalCollection/Information", [this](R r) { return myCollections(r); });
    route(Get, "LiveDetails/Information", [this](R r) { return liveDetail(r); });
    route(Get, "Review/Information", [this](R r) { return pastEpisodes(r); });
    route(Get, "GuestReply/Information", [this](R r) { return guestReplies(r); });
    route(Get, "Activity/Information", [this](R r) { return activity(r); });
    route(Get, "PersonalActivity/Information", [this](R r) { return myActivities(r); });
    route(Get, "PersonalComments/ReturnMyself", [this](R r) { return receivedComments(r); });
    route(Get, "PersonalComments/Myself", [this](R r) { return sentComments(r); });
    route(Post, "PersonalComments/Delete", [this](R r) { return commentDelete(r); });
    route(Get, "PersonalAppointment/Information", [this](R r) { return reservations(r); });
    route(Get, "Consultation/Page", [this](R r) { return consultationPage(r); });

    // Wallet and payments: a wallet per user with a balance, a withdrawal password, bound
    // accounts and withdrawals.
    route(Post, "GetWoDeQianBao/info", [this](R r) {
        if (auto refused = unreadable(r, 4502))
            return *refused;
        return ok(4501, QString(), walletInfo(r));
    });
    route(Post, "WoolHistory/Withdraw", [this](R r) { return withdrawalHistory(r); });
    route(Post, "WoolHistory/Payment", [this](R r) { return incomeHistory(r); });
    route(Post, "WoolAccountNumber/Information", [this](R r) { return walletAccounts(r); });
    route(Post, "Code/WidthCode", [this](R r) { return walletCode(r, QStringLiteral("提现")); });
    route(Post, "Code/ForgetWidthCode",
          [this](R r) { return walletCode(r, QStringLiteral("找回提现密码")); });
    route(Post, "WoolPassword/Information", [this](R r) { return walletPassword(r); });
    route(Post, "WoolVerification/Telphone", [this](R r) { return walletPhoneCheck(r); });
    route(Post, "WoolVerification/Password", [this](R r) { return walletPasswordCheck(r); });
    route(Post, "WoolWidth/Information", [this](R r) { return withdrawal(r); });
    route(Post, "WoolWidth/ZhifubaoBinding", [this](R r) { return walletBinding(r); });
    route(Post, "WoolVerification/ForgetPassword", [this](R r) { return walletIdentityCheck(r); });
    route(Post, "PersonalWool/Information", [this](R r) { return woolBalance(r); });
    route(Post, "WeiXin/CreateOrderid", [this](R r) { return createOrder(r, true); });
    route(Post, "ZhiFuBao/CreateOrderid", [this](R r) { return createOrder(r, false); });
    // The platforms' payment notifications settle orders; the chat platform's own payment
    // host (unified orders, and the payer's confirmation from its application) is played
    // here as well.
    route(Post, "ZhiFuBao/notify_url", [this](R r) { return platformNotification(r); });
    route(Post, "WeiXin/notify_url", [this](R r) { return chatNotification(r); });
    route(Post, "pay/unifiedorder", [this](R r) { return unifiedOrder(r); });
    route(Post, "pay/confirm", [this](R r) { return chatPayConfirm(r); });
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
    const qint64 id = userIdOf(request.arg(QStringLiteral("user_id")));
    if (id <= 0 || !m_store->user(id))
        return 0;
    return id;
}

namespace {

// Drops the times that lie before the window ending at `now`.
void keepWithin(QList<qint64> &times, qint64 now, qint64 window)
{
    times.removeIf([&](qint64 at) { return now - at >= window; });
}

} // namespace

bool DemoServer::sendCode(const QString &phone, const QString &purpose)
{
    // A code is a guess allowed: a phone that could be sent codes without end could be
    // tried without end.
    if (!isDigits(phone, 11) || !roomForPhone(phone))
        return false;
    const qint64 now = walletNow();
    PhoneCodes &codes = m_phoneCodes[phone];
    keepWithin(codes.sent, now, codeWindowSecs);
    if (codes.sent.size() >= maxCodesSent)
        return false;
    codes.sent.append(now);
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6,
                                                  10, QLatin1Char('0'));
    m_store->saveCode(phone, purpose, code);
    codes.code = code;
    codes.codeAt = now;
    if (m_printCode)
        m_printCode(QStringLiteral("验证码 (%1) %2: %3").arg(purpose, phone, code));
    return true;
}

DemoServer::CodeCheck DemoServer::takeCode(const QString &phone, const QString &purpose,
                                           const QString &code)
{
    // Wrong codes count by phone, whichever code they were meant for, so that asking for a
    // new code gives no new guesses. No code is ever sent to anything but a phone number.
    if (!isDigits(phone, 11))
        return CodeCheck::Wrong;
    if (codesLocked(phone))
        return CodeCheck::Locked;
    const qint64 now = walletNow();
    if (m_store->takeCode(phone, purpose, code)) {
        const auto it = m_phoneCodes.find(phone);
        if (it != m_phoneCodes.end()) {
            it->wrong.clear();
            if (it->code == code)
                it->code.clear();
        }
        return CodeCheck::Taken;
    }
    // A phone the bound leaves no room for has no code followed here to guess, and the store
    // voids any code of it after as many wrong tries as would lock it.
    if (!roomForPhone(phone))
        return CodeCheck::Wrong;
    QList<qint64> &wrong = m_phoneCodes[phone].wrong;
    keepWithin(wrong, now, codeWindowSecs);
    wrong.append(now);
    return codesLocked(phone) ? CodeCheck::Locked : CodeCheck::Wrong;
}

bool DemoServer::codesLocked(const QString &phone) const
{
    const qint64 now = walletNow();
    const QList<qint64> wrong = m_phoneCodes.value(phone).wrong;
    return std::count_if(wrong.cbegin(), wrong.cend(),
                         [now](qint64 at) { return now - at < codeWindowSecs; })
        >= DemoStore::maxCodeTries;
}

bool DemoServer::roomForPhone(const QString &phone)
{
    if (m_phoneCodes.contains(phone))
        return true;
    // Looked over as the phones grow, each time at twice those kept the time before, so
    // that the cost stays in proportion to the phones; at the bound, once a second at most.
    const bool full = m_phoneCodes.size() >= m_maxCodePhones;
    if (m_phoneCodes.size() >= m_lookOverAt && !(full && walletNow() == m_lookedOverAt))
        letGoOfOldCodes();
    return m_phoneCodes.size() < m_maxCodePhones;
}

void DemoServer::letGoOfOldCodes()
{
    const qint64 now = walletNow();
    for (auto it = m_phoneCodes.begin(); it != m_phoneCodes.end();) {
        keepWithin(it->sent, now, codeWindowSecs);
        keepWithin(it->wrong, now, codeWindowSecs);
        if (now - it->codeAt >= DemoStore::codeLifeSecs)
            it->code.clear();
        if (it->sent.isEmpty() && it->wrong.isEmpty() && it->code.isEmpty())
            it = m_phoneCodes.erase(it);
        else
            ++it;
    }
    m_lookedOverAt = now;
    setMaxCodePhones(m_maxCodePhones);
    m_store->dropExpiredCodes();
}

void DemoServer::setMaxCodePhones(int phones)
{
    m_maxCodePhones = phones;
    m_lookOverAt = std::min<qsizetype>(phones, std::max<qsizetype>(64, 2 * m_phoneCodes.size()));
}

QString DemoServer::codeRefusal(CodeCheck check, const QString &wrong)
{
    if (check == CodeCheck::Locked)
        return QStringLiteral("验证码错误次数过多，该手机号暂时锁定，请稍后再试");
    return wrong;
}

bool DemoServer::decodesApart(const WireRequest &request) const
{
    // Pictures come in multipart bodies, and reading one and storing it again costs far more
    // than its bytes: seconds for a few megabytes, which would hold every other call.
    return request.header("Content-Type").trimmed().toLower().startsWith("multipart/form-data");
}

void DemoServer::prepare(WireRequest &request) const
{
    // A body that cannot be read is refused whatever it carries.
    if (request.malformedBody
        || (request.path != QLatin1String("MobileRegister/Register")
            && request.path != QLatin1String("PersonalInformationModification/Edit")))
        return;
    const WireRequest::FilePart *file = request.file(QStringLiteral("file"));
    if (!file || file->content.isEmpty() || file->content.size() > maxPictureBytes)
        return;
    QBuffer buffer;
    buffer.setData(file->content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Told by the picture's head, before any pixel is read: a few bytes may announce more
    // pixels than any head picture needs, and decoding them would cost seconds and memory.
    const QSize size = reader.size();
    const auto tooLarge = [](const QSize &size) {
        return size.width() > maxPictureSide || size.height() > maxPictureSide;
    };
    const QString refusal = QStringLiteral("头像图片过大，边长最多%1像素").arg(maxPictureSide);
    if (tooLarge(size)) {
        request.prepared.insert(QStringLiteral("refusal"), refusal);
        return;
    }
    // A format whose head does not tell its size is held to the memory of the largest picture.
    reader.setAllocationLimit(int(qint64(maxPictureSide) * maxPictureSide * 8 / (1024 * 1024)));
    const QImage image = reader.read();
    if (image.isNull())
        return;
    if (tooLarge(image.size())) {
        request.prepared.insert(QStringLiteral("refusal"), refusal);
        return;
    }
    // Stored as PNG whatever came in, so a reply never serves the sender's bytes unchecked.
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (image.save(&out, "PNG"))
        request.prepared.insert(QStringLiteral("picture"), png);
}

QString DemoServer::saveUpload(const WireRequest &request, const QString &prefix, QString *refusal)
{
    const QByteArray png = request.prepared.value(QStringLiteral("picture")).toByteArray();
    if (png.isEmpty()) {
        if (refusal)
            *refusal = request.prepared.value(QStringLiteral("refusal")).toString();
        return {};
    }
    const QString name = QStringLiteral("%1-%2-%3.png")
                             .arg(prefix)
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(QRandomGenerator::global()->bounded(100000));
    QSaveFile file(m_dataDir + QStringLiteral("/uploads/") + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        return {};
    return base(request) + QStringLiteral("uploads/") + name;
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
    if (request.method != "GET" && request.method != "HEAD") {
        HttpResponse response = fail(0, QStringLiteral("请求方式不正确"));
        response.status = 405;
        response.setHeader("Allow", "GET, HEAD");
        socket->write(response.serialize(request.persistent));
        return true;
    }
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_\\-]+\\.[A-Za-z0-9]+$"));
    if (!safeName.match(name).hasMatch()) {
        socket->write(
            HttpResponse::text("not found", "text/plain", 404).serialize(request.persistent));
        return true;
    }
    wire::serveFile(socket, request, m_dataDir + '/' + folder + '/' + name, mimeFor(name),
                    honourRange, options);
    return true;
}

} // namespace demo
