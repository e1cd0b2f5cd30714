#include "DemoServer.h"

#include "app/AppKeys.h"

#include "DemoContent.h"

#include "common/QDVText.h"
#include "network/wire/ByteRange.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTextStream>
#include <QUrlQuery>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>

namespace demo {

namespace {

using wire::HttpResponse;
using wire::WireRequest;

constexpr qint64 storedCommentBase = 1000000;

HttpResponse ok(int code, const QString &message, const QVariant &info = QVariantMap())
{
    return HttpResponse::envelope(code, message, info);
}

HttpResponse fail(int code, const QString &message)
{
    return HttpResponse::envelope(code, message);
}

QString yes(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The page asked for, 64 bits wide; anything that is not a number is page 0 (no page).
qint64 pageOf(const WireRequest &r)
{
    bool ok = false;
    const qint64 page = r.arg(QStringLiteral("page")).toLongLong(&ok);
    return ok ? page : 0;
}

QString ago(int minutes)
{
    if (minutes < 1)
        return QStringLiteral("刚刚");
    if (minutes < 60)
        return QStringLiteral("%1分钟前").arg(minutes);
    if (minutes < 60 * 24)
        return QStringLiteral("%1小时前").arg(minutes / 60);
    return QStringLiteral("%1天前").arg(minutes / (60 * 24));
}

// Slices page `page` (from 1) out of `rows`; `more` tells whether pages follow. A page past
// the end is empty, never an overflow.
QVariantList slice(const QVariantList &rows, qint64 page, int size, bool *more)
{
    *more = false;
    if (page < 1 || page > (qint64(rows.size()) + size - 1) / size)
        return {};
    const qsizetype from = qsizetype(page - 1) * size;
    if (from >= rows.size())
        return {};
    *more = from + size < rows.size();
    return rows.mid(from, size);
}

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

QVariantMap DemoServer::videoDictionary(const DemoCatalog::Video &v, qint64 user,
                                        const QString &base) const
{
    const int comments = int(DemoCatalog::comments(v.id).size()) + m_store->commentCount(v.id);
    return {
        {"demand_id", QString::number(v.id)},
        {"title", v.title},
        {"image", base + "media/" + DemoContent::coverFile(v.id)},
        {"video", base + "media/" + DemoCatalog::videoFile(v)},
        {"headportrait", base + "media/" + DemoContent::headFile(v.uploader)},
        {"nickname", DemoCatalog::uploaders().at(v.uploader).nickname},
        {"duration", QString::number(v.duration)},
        {"dlabel", v.dlabel},
        {"label", v.label},
        {"is_portrait", yes(v.portrait)},
        {"collection_num", QString::number(v.baseCollections + m_store->collectionCount(v.id))},
        {"comment_num", QString::number(comments)},
        {"click_like_num", QString::number(v.baseLikes + m_store->likeCount(v.id))},
        {"is_like", yes(user && m_store->isLiked(user, v.id))},
        {"is_collection", yes(user && m_store->isCollected(user, v.id))},
    };
}

QVariantList DemoServer::commentRows(int video, const QString &base) const
{
    QVariantList rows = catalogCommentRows(video, base);
    for (const auto &c : m_store->comments(video))
        rows.append(storedCommentRow(c, base));
    return rows;
}

QVariantList DemoServer::catalogCommentRows(int video, const QString &base) const
{
    QVariantList rows;
    for (const auto &c : DemoCatalog::comments(video)) {
        const auto &who = DemoCatalog::uploaders().at(c.uploader);
        const QString userId = QString::number(9000 + c.uploader);
        rows.append(QVariantMap {
            {"comment_id", QString::number(c.id)},
            {"id", QString::number(c.id)},
            {"user_id", userId},
            {"userid", userId},
            {"headportrait", base + "media/" + DemoContent::headFile(c.uploader)},
            {"cname", who.nickname},
            {"nickname", who.nickname},
            {"type", c.voice ? "2" : "1"},
            {"content", c.content},
            {"voice", c.voice ? base + "media/" + DemoContent::voiceFile(c.voice) : QString()},
            {"voice_time", c.voice ? QString::number(c.voiceSeconds) : QString()},
            {"difftime", ago(c.minutesAgo)},
            // A reply to this row answers this question and its asker.
            {"return_id", QString::number(c.id)},
            {"return_user_id", userId},
            {"is_v", "0"},
            {"is_click_like", "0"},
            {"click_like_num", "0"},
            {"demand_id", QString::number(video)},
        });
    }
    return rows;
}

QVariantMap DemoServer::storedCommentRow(const DemoStore::Comment &c, const QString &base) const
{
    const qint64 nowSecs = QDateTime::currentSecsSinceEpoch();
    const QString userId = QString::number(c.user);
    // Numbered apart from the catalogue's own comments.
    const QString commentId = QString::number(storedCommentBase + c.id);
    return {
        {"comment_id", commentId},
        {"id", commentId},
        {"user_id", userId},
        {"userid", userId},
        {"headportrait", c.headportrait},
        {"cname", c.cname},
        {"nickname", c.cname},
        {"type", QString::number(c.type)},
        {"content", c.content},
        {"voice", c.voice.isEmpty() ? QString() : base + "uploads/" + c.voice},
        {"voice_time", c.type == 2 ? QString::number(c.voiceSeconds) : QString()},
        {"difftime", ago(int((nowSecs - c.time.toSecsSinceEpoch()) / 60))},
        // A reply to this row answers this question and its asker; the target the question
        // itself was sent to stays in the store.
        {"return_id", commentId},
        {"return_user_id", userId},
        {"is_v", "0"},
        {"is_click_like", "0"},
        {"click_like_num", "0"},
        {"demand_id", QString::number(c.video)},
    };
}

QVariantMap DemoServer::profile(const DemoStore::User &user, const QString &) const
{
    return {{"user_id", QString::number(user.id)},
            {"nickname", user.nickname},
            {"headportrait", user.headportrait},
            {"label", user.label},
            {"is_v", hostFlag(user.id)}};
}

QString DemoServer::hostFlag(qint64 user) const
{
    return m_hosts.contains(user) ? QStringLiteral("1") : QStringLiteral("0");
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

HttpResponse DemoServer::phoneLogin(const WireRequest &r)
{
    const QString phone = r.arg("phone_number");
    const auto user = m_store->userByPhone(phone);
    if (!user || !m_store->checkPassword(phone, r.arg("password")))
        return fail(5003, QStringLiteral("手机号或密码错误"));
    return ok(5002, QStringLiteral("登录成功"), profile(*user, base(r)));
}

HttpResponse DemoServer::platformLogin(const WireRequest &r)
{
    const QString platform = r.arg("three_name");
    const QString openid = r.arg("three_openid");
    if (platform.isEmpty() || openid.isEmpty())
        return fail(3001, QStringLiteral("缺少账号信息"));
    if (const auto user = m_store->userByPlatform(platform, openid))
        return ok(3003, QStringLiteral("登录成功"), profile(*user, base(r)));
    const QString nickname = r.arg("three_nickname").left(20);
    const qint64 id = m_store->createPlatformUser(
        platform, openid, nickname.isEmpty() ? QStringLiteral("新用户") : nickname,
        r.arg("three_headpic"));
    const auto user = m_store->user(id);
    if (!user)
        return fail(3001, QStringLiteral("注册失败"));
    return ok(3002, QStringLiteral("登录成功"), profile(*user, base(r)));
}

HttpResponse DemoServer::chatUserInfo(const WireRequest &r)
{
    const QUrlQuery query(QString::fromUtf8(r.rawQuery));
    const QString openid = query.queryItemValue(QStringLiteral("openid"));
    if (openid.isEmpty())
        return HttpResponse::json(QVariantMap {{"errcode", 40003}, {"errmsg", "invalid openid"}});
    return HttpResponse::json(QVariantMap {{"openid", openid},
                                           {"unionid", QStringLiteral("demo-union-") + openid},
                                           {"nickname", QStringLiteral("微信用户")},
                                           {"headimgurl", QString()}});
}

HttpResponse DemoServer::registrationCode(const WireRequest &r)
{
    const QString phone = r.arg("phone_number");
    if (phone.isEmpty())
        return fail(3001, QStringLiteral("请输入手机号"));
    if (m_store->userByPhone(phone))
        return fail(3001, QStringLiteral("该手机号已注册"));
    sendCode(phone, QStringLiteral("注册"));
    return ok(3002, QStringLiteral("验证码已发送"));
}

HttpResponse DemoServer::registration(const WireRequest &r)
{
    const QString phone = r.arg("phone_number");
    const QString password = r.arg("password");
    if (phone.isEmpty() || password.size() < 6)
        return fail(4005, QStringLiteral("请填写正确信息"));
    if (m_store->userByPhone(phone))
        return fail(4001, QStringLiteral("该手机号已注册"));
    if (!m_store->takeCode(phone, QStringLiteral("注册"), r.arg("code")))
        return fail(4003, QStringLiteral("验证码错误"));
    QString nickname = r.arg("nickname").trimmed();
    if (nickname.isEmpty())
        nickname = QStringLiteral("用户") + phone.right(4);
    const QString head
        = saveUpload(r.file(QStringLiteral("file")), QStringLiteral("head"), base(r));
    const qint64 id = m_store->createUser(phone, password, nickname, head);
    if (!id)
        return fail(4005, QStringLiteral("注册失败"));
    return ok(4004, QStringLiteral("注册成功"), QVariantMap {{"user_id", QString::number(id)}});
}

HttpResponse DemoServer::resetCode(const WireRequest &r)
{
    const QString phone = r.arg("phone_number");
    if (!m_store->userByPhone(phone))
        return fail(4001, QStringLiteral("该手机号未注册"));
    sendCode(phone, QStringLiteral("找回密码"));
    return ok(4002, QStringLiteral("验证码已发送"));
}

HttpResponse DemoServer::passwordReset(const WireRequest &r)
{
    const QString phone = r.arg("phone_number");
    const auto user = m_store->userByPhone(phone);
    if (!user)
        return fail(6001, QStringLiteral("该手机号未注册"));
    if (r.arg("password").size() < 6)
        return fail(6005, QStringLiteral("密码至少6位"));
    if (!m_store->takeCode(phone, QStringLiteral("找回密码"), r.arg("code")))
        return fail(6003, QStringLiteral("验证码错误"));
    if (!m_store->setPassword(user->id, r.arg("password")))
        return fail(6005, QStringLiteral("修改失败"));
    return ok(6004, QStringLiteral("修改成功"),
              QVariantMap {{"user_id", QString::number(user->id)}});
}

HttpResponse DemoServer::pushToken(const WireRequest &r)
{
    const QString token = r.arg("token");
    if (token.isEmpty())
        return fail(2201, QStringLiteral("缺少token"));
    bool known = false;
    const qint64 id = r.arg("user_id").toLongLong(&known);
    m_store->saveToken(known ? id : 0, token, r.field(QStringLiteral("imei")));
    return ok(2202, QStringLiteral("上传成功"));
}

HttpResponse DemoServer::feed(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    const QString b = base(r);
    QVariantList rows;
    for (const auto &v : DemoCatalog::videos())
        rows.append(videoDictionary(v, user, b));
    bool more = false;
    const QVariantList page = slice(rows, pageOf(r), feedPageSize, &more);
    if (page.isEmpty())
        return fail(9001, QStringLiteral("没有更多视频了"));
    return ok(more ? 9002 : 9003, QString(), page);
}

HttpResponse DemoServer::videoComments(const WireRequest &r)
{
    const int video = r.arg("demand_id").toInt();
    if (!DemoCatalog::video(video))
        return fail(1201, QStringLiteral("视频不存在"));
    bool more = false;
    const QVariantList page = slice(commentRows(video, base(r)), pageOf(r), commentPageSize, &more);
    if (page.isEmpty())
        return fail(1201, QStringLiteral("暂无评论"));
    // A full page no longer changes; the last one may still grow.
    HttpResponse response = ok(page.size() == commentPageSize ? 1203 : 1202, QString(), page);
    return response;
}

HttpResponse DemoServer::collect(const WireRequest &r, bool on)
{
    const bool programme = !r.hasArg("demand_id") && r.hasArg("style_id");
    const int okCode = programme ? (on ? 1506 : 1509) : (on ? 1306 : 1406);
    const int failCode = okCode - 1;
    const qint64 user = signedIn(r);
    if (!user)
        return fail(failCode, QStringLiteral("请先登录"));
    const int video = r.arg(programme ? "style_id" : "demand_id").toInt();
    if (!DemoCatalog::video(video))
        return fail(failCode, QStringLiteral("视频不存在"));
    if (on)
        m_store->collect(user, video);
    else
        m_store->uncollect(user, video);
    return ok(okCode, on ? QStringLiteral("收藏成功") : QStringLiteral("已取消收藏"));
}

HttpResponse DemoServer::like(const WireRequest &r)
{
    if (r.hasArg("comment_id") && !r.hasArg("demand_id"))
        return ok(4605, QStringLiteral("点赞成功"));
    const qint64 user = signedIn(r);
    if (!user)
        return fail(1804, QStringLiteral("请先登录"));
    const int video = r.arg("demand_id").toInt();
    if (!DemoCatalog::video(video))
        return fail(1804, QStringLiteral("视频不存在"));
    // A like counts once per user: a repeat fails, so the page shows no second like.
    if (!m_store->like(user, video))
        return fail(1804,
                    m_store->isLiked(user, video) ? QStringLiteral("已经赞过了")
                                                  : QStringLiteral("点赞失败"));
    return ok(1805, QStringLiteral("点赞成功"));
}

HttpResponse DemoServer::comment(const WireRequest &r)
{
    // Questions of the tab-bar screens carry a type; the video page's comments do not.
    const bool question = r.hasArg("type");
    const int okCode = question ? 1407 : 1706;
    const int failCode = question ? 1406 : 1705;
    const int video = r.arg("demand_id").toInt();
    if (!DemoCatalog::video(video))
        return fail(failCode, QStringLiteral("视频不存在"));
    const QString content = r.arg("content");
    const bool voice = question && r.arg("type") == QLatin1String("2");
    const WireRequest::FilePart *clip = r.file(QStringLiteral("voice"));
    if (!voice && content.trimmed().isEmpty())
        return fail(failCode, QStringLiteral("评论内容不能为空"));
    if (voice && !clip)
        return fail(failCode, QStringLiteral("缺少语音"));

    DemoStore::Comment c {};
    c.video = video;
    bool known = false;
    c.user = r.arg("user_id").toLongLong(&known);
    const auto user = known ? m_store->user(c.user) : std::nullopt;
    // A guest's comment goes out under the name the page made up for it.
    c.cname = r.arg("nickname");
    if (c.cname.isEmpty())
        c.cname = user ? user->nickname : QStringLiteral("游客");
    c.headportrait = user ? user->headportrait : QString();
    c.type = voice ? 2 : 1;
    c.content = voice ? QStringLiteral("[语音]") : content;
    c.returnId = r.arg("return_id");
    c.returnUserId = r.arg("return_user_id");
    if (voice) {
        const QString name = QStringLiteral("voice-%1-%2.%3")
                                 .arg(QDateTime::currentMSecsSinceEpoch())
                                 .arg(QRandomGenerator::global()->bounded(100000))
                                 .arg(clip->content.startsWith("#!AMR") ? "amr" : "mp3");
        QFile out(m_dataDir + QStringLiteral("/uploads/") + name);
        if (clip->content.size() > 8 * 1024 * 1024 || !out.open(QIODevice::WriteOnly)
            || out.write(clip->content) != clip->content.size())
            return fail(failCode, QStringLiteral("语音保存失败"));
        c.voice = name;
        c.voiceSeconds = r.arg("voice_time").toInt();
    }
    const qint64 id = m_store->addComment(c);
    if (!id)
        return fail(failCode, QStringLiteral("评论失败"));
    return ok(okCode, QStringLiteral("评论成功"),
              QVariantMap {{"comment_id", QString::number(storedCommentBase + id)}});
}

HttpResponse DemoServer::collectionList(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(1502, QStringLiteral("请先登录"));
    m_tabBarCollections.insert(user, false);
    const QString b = base(r);
    QVariantList rows;
    for (const auto &c : m_store->collections(user)) {
        const DemoCatalog::Video *v = DemoCatalog::video(c.video);
        if (!v)
            continue;
        QVariantMap row = videoDictionary(*v, user, b);
        row.insert("time", c.time.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        row.insert("collection_id", QString::number(v->id));
        rows.append(row);
    }
    bool more = false;
    const QVariantList page = slice(rows, pageOf(r), collectionPageSize, &more);
    if (page.isEmpty())
        return fail(1502, QStringLiteral("暂无收藏"));
    return ok(more ? 1503 : 1504, QString(), page);
}

HttpResponse DemoServer::collectionDelete(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(1601, QStringLiteral("请先登录"));
    const bool tabBar = m_tabBarCollections.value(user, false);
    for (const QString &id : r.arg("collection_id").split(',', Qt::SkipEmptyParts))
        m_store->uncollect(user, id.trimmed().toInt());
    return ok(tabBar ? 2202 : 1602, QStringLiteral("删除成功"));
}

HttpResponse DemoServer::videoDetail(const WireRequest &r, int okCode, int failCode)
{
    const DemoCatalog::Video *v = DemoCatalog::video(r.arg("demand_id").toInt());
    if (!v)
        return fail(failCode, QStringLiteral("视频不存在"));
    return ok(okCode, QString(), videoDictionary(*v, signedIn(r), base(r)));
}

HttpResponse DemoServer::feedback(const WireRequest &r)
{
    const QString content = r.arg("content");
    if (content.trimmed().isEmpty())
        return fail(1902, QStringLiteral("内容不能为空"));
    bool known = false;
    const qint64 user = r.arg("user_id").toLongLong(&known);
    if (!m_store->addFeedback(known ? user : 0, content))
        return fail(1902, QStringLiteral("提交失败"));
    return ok(1901, QStringLiteral("感谢您的反馈"));
}

HttpResponse DemoServer::profileEdit(const WireRequest &r)
{
    // The user centre's editors always send `label`; the tab-bar screens never do.
    const bool centre = r.hasArg("label");
    const qint64 user = signedIn(r);
    if (!user)
        return fail(centre ? 8001 : 2601, QStringLiteral("请先登录"));
    const QString type = r.arg("type");
    if (type == QLatin1String("nickname")) {
        const QString nickname = r.arg("nickname").trimmed();
        if (nickname.isEmpty() || nickname.size() > 20)
            return fail(centre ? 8001 : 2601, QStringLiteral("昵称不合适"));
        m_store->updateUser(user, "nickname", nickname);
        // The mine tab takes the host flag from the reply as well as from the profile.
        if (centre)
            return ok(8002, QStringLiteral("修改成功"));
        return ok(2603, QStringLiteral("修改成功"), QVariantMap {{"is_v", hostFlag(user)}});
    }
    if (type == QLatin1String("label") && centre) {
        m_store->updateUser(user, "label", r.arg("label"));
        return ok(8004, QStringLiteral("修改成功"));
    }
    if (type == QLatin1String("headportrait")) {
        const QString head
            = saveUpload(r.file(QStringLiteral("file")), QStringLiteral("head"), base(r));
        if (head.isEmpty())
            return fail(centre ? 8005 : 2601, QStringLiteral("头像上传失败"));
        m_store->updateUser(user, "headportrait", head);
        QVariantMap info {{"headportrait", head}};
        if (!centre)
            info.insert(QStringLiteral("is_v"), hostFlag(user));
        return ok(centre ? 8006 : 2606, QStringLiteral("修改成功"), info);
    }
    return fail(centre ? 8001 : 2601, QStringLiteral("未知的修改"));
}

HttpResponse DemoServer::profileInfo(const WireRequest &r)
{
    bool known = false;
    const qint64 id = r.arg("current_id").toLongLong(&known);
    const auto user = known ? m_store->user(id) : std::nullopt;
    if (!user)
        return fail(7002, QStringLiteral("用户不存在"));
    return ok(7001, QString(), profile(*user, base(r)));
}

HttpResponse DemoServer::picks(const WireRequest &r)
{
    // Picks alternate between video programmes (type "1", opened by their id) and
    // consultations (type "2", a page on this server).
    const QString b = base(r);
    QVariantList rows;
    int i = 0;
    for (const auto &v : DemoCatalog::videos()) {
        const bool programme = i++ % 2 == 0;
        rows.append(QVariantMap {
            {"image", b + "media/" + DemoContent::coverFile(v.id)},
            {"title", v.title},
            {"label", v.label},
            {"type", programme ? "1" : "2"},
            {"style_id", QString::number(v.id)},
            {"href", b + QStringLiteral("Consultation/Page?id=%1").arg(v.id)},
        });
    }
    bool more = false;
    const QVariantList page = slice(rows, pageOf(r), feedPageSize, &more);
    if (page.isEmpty())
        return fail(1702, QStringLiteral("没有更多了"));
    return ok(more ? 1701 : 1703, QString(), page);
}

HttpResponse DemoServer::consultationPage(const WireRequest &r)
{
    bool okId = false;
    // A plain query: the page is opened by a web view, not by the application's calls.
    const QString id
        = QUrlQuery(QString::fromLatin1(r.rawQuery)).queryItemValue(QStringLiteral("id"));
    const DemoCatalog::Video *v = DemoCatalog::video(id.toInt(&okId));
    if (!okId || !v)
        return HttpResponse::text("not found", "text/plain", 404);
    const QString page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                        "<title>%1</title></head><body><h1>%1</h1>"
                                        "<p>%2</p><img src=\"%3\" width=\"100%\"></body></html>")
                             .arg(v->title.toHtmlEscaped(), v->label.toHtmlEscaped(),
                                  base(r) + "media/" + DemoContent::coverFile(v->id));
    return HttpResponse::text(page.toUtf8(), "text/html; charset=utf-8");
}

HttpResponse DemoServer::reservations(const WireRequest &r)
{
    // A signed-in user has reserved every programme: two pages of them.
    const qint64 user = signedIn(r);
    if (!user)
        return ok(2804, QString(), QVariantList());
    const QString b = base(r);
    const QDateTime first = QDateTime(QDate(2026, 12, 19), QTime(20, 0));
    QVariantList rows;
    int day = 0;
    for (const auto &v : DemoCatalog::videos()) {
        rows.append(QVariantMap {
            {"image", b + "media/" + DemoContent::coverFile(v.id)},
            {"start_time", first.addDays(day++).toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
            {"title", v.title},
            {"demand_id", QString::number(v.id)},
        });
    }
    const int size = int((rows.size() + 1) / 2);
    bool more = false;
    const QVariantList page = slice(rows, pageOf(r), size, &more);
    return ok(more ? 2803 : 2804, QString(), page);
}

HttpResponse DemoServer::questions(const WireRequest &r)
{
    const int video = r.arg("demand_id").toInt();
    if (!DemoCatalog::video(video))
        return fail(1205, QStringLiteral("暂无提问"));
    // Past the last question a page is empty, and the list simply ends there.
    bool more = false;
    const QVariantList page = slice(commentRows(video, base(r)), pageOf(r), commentPageSize, &more);
    return ok(more ? 1203 : 1204, QString(), page);
}

// The live show of the moment is the catalogue's first video; asked with a programme id, that
// programme in the same form.
HttpResponse DemoServer::liveDetail(const WireRequest &r)
{
    const QString asked = r.arg("demand_id");
    const DemoCatalog::Video *v
        = asked.isEmpty() ? &DemoCatalog::videos().first() : DemoCatalog::video(asked.toInt());
    if (!v)
        return fail(1802, QStringLiteral("视频不存在"));
    QVariantMap info = videoDictionary(*v, signedIn(r), base(r));
    info.insert("id", QString::number(v->id));
    info.insert("user_id", QString::number(9000 + v->uploader));
    info.insert("wool_info", QStringLiteral("本场已获得 %1 羊毛").arg(v->baseLikes));
    info.insert("brief",
                QStringLiteral("%1：%2。每周五晚八点，和主播一起聊聊生活里的小事，欢迎提问。")
                    .arg(DemoCatalog::uploaders().at(v->uploader).nickname, v->title));
    return ok(1801, QString(), info);
}

// Past episodes: every other catalogue video, on one page.
HttpResponse DemoServer::pastEpisodes(const WireRequest &r)
{
    const int current = r.arg("demand_id").toInt();
    const QString b = base(r);
    QVariantList rows;
    if (pageOf(r) == 1) {
        for (const DemoCatalog::Video &v : DemoCatalog::videos()) {
            if (v.id == current)
                continue;
            rows.append(
                QVariantMap {{"id", QString::number(v.id)},
                             {"image", b + "media/" + DemoContent::coverFile(v.id)},
                             {"headportrait", b + "media/" + DemoContent::headFile(v.uploader)},
                             {"title", v.title}});
        }
    }
    return ok(rows.isEmpty() ? 1603 : 1601, QString(), rows);
}

// Guest replies of a show: the catalogue's text and voice comments of the show's video, in
// small pages.
HttpResponse DemoServer::guestReplies(const WireRequest &r)
{
    const int video = r.arg("demand_id").toInt();
    bool more = false;
    const QVariantList rows
        = DemoCatalog::video(video) ? catalogCommentRows(video, base(r)) : QVariantList();
    const QVariantList page = slice(rows, pageOf(r), guestReplyPageSize, &more);
    return ok(more ? 2703 : 2704, QString(), page);
}

HttpResponse DemoServer::courseDetail(const WireRequest &r)
{
    const DemoCatalog::Video *v = DemoCatalog::video(r.arg("demand_id").toInt());
    if (!v)
        return fail(9002, QStringLiteral("课程不存在"));
    const qint64 user = signedIn(r);
    const QString b = base(r);
    const auto &host = DemoCatalog::uploaders().at(v->uploader);
    // Courses start a week apart, in the evening.
    const QDateTime start = QDateTime(QDate(2026, 12, 19), QTime(20, 0)).addDays(7 * (v->id % 8));
    return ok(9001, QString(),
              QVariantMap {
                  {"user_id", QString::number(9000 + v->uploader)},
                  {"image", b + "media/" + DemoContent::courseFile(v->id)},
                  {"start_time", start.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
                  {"title", v->title},
                  {"nickname", host.nickname},
                  {"label", v->label},
                  {"headportrait", b + "media/" + DemoContent::headFile(v->uploader)},
                  {"brief",
                   QStringLiteral("%1：%2。课程由%3主讲，每期一小时，课后可在提问区留言，"
                                  "主讲人会挑选问题在下一期解答。")
                       .arg(v->title, v->label, host.nickname)},
                  {"is_enroll", yes(user && m_store->isEnrolled(user, v->id))},
              });
}

HttpResponse DemoServer::enrolment(const WireRequest &r, bool on)
{
    const int okCode = on ? 1106 : 1111;
    const int failCode = on ? 1105 : 1110;
    const qint64 user = signedIn(r);
    if (!user)
        return fail(failCode, QStringLiteral("请先登录"));
    const int course = r.arg("demand_id").toInt();
    if (!DemoCatalog::video(course))
        return fail(failCode, QStringLiteral("课程不存在"));
    const bool done = on ? m_store->enrol(user, course) : m_store->unenrol(user, course);
    if (!done)
        return fail(failCode, QStringLiteral("请稍后再试"));
    return ok(okCode, on ? QStringLiteral("报名成功") : QStringLiteral("已取消报名"));
}

HttpResponse DemoServer::createOrder(const WireRequest &r, bool chat)
{
    const int failCode = chat ? 3202 : 3102;
    // An amount is a positive whole number of the way's unit, nothing else.
    static const QRegularExpression whole(QStringLiteral("^[1-9][0-9]{0,11}$"));
    const QString rmb = r.arg(QStringLiteral("rmb"));
    if (!whole.match(rmb).hasMatch())
        return fail(failCode, QStringLiteral("金额错误"));
    DemoStore::PayOrder order;
    order.user = signedIn(r);
    if (!order.user)
        return fail(failCode, QStringLiteral("请先登录"));
    order.way = chat ? QStringLiteral("chat") : QStringLiteral("platform");
    order.describe = r.arg(QStringLiteral("describe"));
    order.rmb = rmb.toLongLong();
    order.typeStyle = r.arg(QStringLiteral("type_style"));
    order.activityId = r.arg(QStringLiteral("activity_id"));
    order.telphone = r.arg(QStringLiteral("telphone"));
    if (order.typeStyle == QLatin1String("activity")) {
        // An activity costs its own price, whatever amount the client names.
        const std::optional<QVariantMap> record
            = order.activityId.isEmpty() ? std::nullopt : activityRecord(order.activityId, base(r));
        if (!record)
            return fail(failCode, QStringLiteral("活动不存在"));
        const qint64 yuan = QDV::integerValue(record->value(QStringLiteral("cost")));
        order.rmb = chat ? yuan * 100 : yuan;
    }
    const qint64 id = m_store->addOrder(order);
    if (id == 0)
        return fail(failCode, QStringLiteral("下单失败"));
    const QString orderId = orderNumber(id);
    if (!chat) {
        return ok(3101, QString(),
                  QVariantMap {{"order_id", orderId},
                               {"describe", order.describe},
                               {"rmb", QString::number(order.rmb)}});
    }
    // The chat platform's prepay order, made as its unified-order interface makes one, with
    // this server's notification address; then its pay parameters for the application.
    const QString prepayId = QStringLiteral("demo-prepay-") + orderId;
    m_prepays.insert(
        prepayId,
        {base(r) + QStringLiteral("WeiXin/notify_url"), orderId, QString::number(order.rmb)});
    const QString stamp = QString::number(QDateTime::currentSecsSinceEpoch());
    const QVariantMap info {{"appid", QString(AppKeys::wxAppId)},
                            {"partnerid", QString(chatMerchantId)},
                            {"prepayid", prepayId},
                            {"noncestr", QString::fromLatin1(QByteArray::number(id).toHex())},
                            {"timestamp", stamp},
                            {"sign", QStringLiteral("demo-sign")}};
    return HttpResponse::json(QVariantMap {
        {"code", 3201}, {"message", QString()}, {"order_id", orderId}, {"info", info}});
}

HttpResponse DemoServer::myActivities(const WireRequest &r)
{
    // The booked activities as "Activity/Information" serves them; a booking of an activity
    // the demo does not know is passed over.
    const qint64 user = signedIn(r);
    const QString b = base(r);
    QVariantList rows;
    for (const QString &id : user ? m_store->bookedActivities(user) : QStringList()) {
        if (std::optional<QVariantMap> record = activityRecord(id, b)) {
            record->insert(QStringLiteral("activity_id"), id);
            rows.append(*record);
        }
    }
    bool more = false;
    const QVariantList page = slice(rows, pageOf(r), minePageSize, &more);
    return ok(more ? 4803 : 4804, QString(), page);
}

HttpResponse DemoServer::myCollections(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return ok(2104, QString(), QVariantList());
    m_tabBarCollections.insert(user, true);
    const QString b = base(r);
    QVariantList rows;
    for (const auto &c : m_store->collections(user)) {
        const DemoCatalog::Video *v = DemoCatalog::video(c.video);
        if (!v)
            continue;
        rows.append(QVariantMap {{"style_id", QString::number(v->id)},
                                 {"image", b + "media/" + DemoContent::coverFile(v->id)},
                                 {"title", v->title},
                                 {"label", v->label}});
    }
    bool more = false;
    const QVariantList page = slice(rows, pageOf(r), minePageSize, &more);
    return ok(more ? 2103 : 2104, QString(), page);
}

HttpResponse DemoServer::receivedComments(const WireRequest &r)
{
    // What others said under the videos the user commented on or collected: the catalogue's
    // text and voice comments, so voice rows play the demo's clips.
    const qint64 user = signedIn(r);
    QList<int> videos;
    if (user) {
        for (const auto &c : m_store->commentsBy(user)) {
            if (!videos.contains(c.video))
                videos.append(c.video);
        }
        for (const auto &c : m_store->collections(user)) {
            if (!videos.contains(c.video))
                videos.append(c.video);
        }
    }
    const QString b = base(r);
    QVariantList rows;
    for (int video : std::as_const(videos))
        rows += catalogCommentRows(video, b);
    bool more = false;
    const QVariantList page = slice(rows, pageOf(r), minePageSize, &more);
    return ok(more ? 2403 : 2404, QString(), page);
}

HttpResponse DemoServer::sentComments(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    const QString b = base(r);
    QVariantList rows;
    for (const auto &c : user ? m_store->commentsBy(user) : QList<DemoStore::Comment>())
        rows.append(storedCommentRow(c, b));
    bool more = false;
    const QVariantList page = slice(rows, pageOf(r), minePageSize, &more);
    return ok(more ? 2303 : 2304, QString(), page);
}

HttpResponse DemoServer::commentDelete(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(2502, QStringLiteral("请先登录"));
    // Only the user's own comments go; other ids are passed over.
    for (const QString &id : r.arg("comment_id").split(',', Qt::SkipEmptyParts)) {
        bool number = false;
        const qint64 value = id.trimmed().toLongLong(&number);
        if (number && value > storedCommentBase)
            m_store->deleteComment(user, value - storedCommentBase);
    }
    return ok(2501, QStringLiteral("删除成功"));
}

HttpResponse DemoServer::emptyPage(const WireRequest &, int lastPageCode)
{
    return ok(lastPageCode, QString(), QVariantList());
}

std::optional<QVariantMap> DemoServer::activityRecord(QString id, const QString &b) const
{
    // The current activity (asked with no id) and the ones that bookings may name.
    struct Activity
    {
        QString id;
        QString title;
        QString start;
        QString bookStart;
        QString bookEnd;
        QString address;
        QString limit;
        QString cost;
        int cover; // activity picture numbers, DemoContent::activityFile()
        int picture;
        QString highlight;
        QString description;
    };
    static const QList<Activity> all = {
        {currentActivityId(), QStringLiteral("周末观影会"), QStringLiteral("12月20日 19:30"),
         QStringLiteral("12.10"), QStringLiteral("12.19"), QStringLiteral("滨江路18号放映厅"),
         QStringLiteral("30"), QStringLiteral("58"), 1, 2,
         QStringLiteral("和喜欢电影的朋友一起看一部经典老片，散场后还有导演分享创作故事。"
                        "现场提供热饮和爆米花，欢迎带上你的问题。"),
         QStringLiteral("活动当天请提前十五分钟到场签到。放映厅位于二楼，入口在大堂左侧。"
                        "每位报名者可带一位同伴，名额有限，先到先得。")},
        {QStringLiteral("2"), QStringLiteral("城市夜跑"), QStringLiteral("12月27日 20:00"),
         QStringLiteral("12.15"), QStringLiteral("12.26"), QStringLiteral("江边步道东入口"),
         QStringLiteral("50"), QStringLiteral("20"), 3, 4,
         QStringLiteral("五公里轻松跑，配速不限，有领跑员陪伴。"),
         QStringLiteral("请穿好跑鞋，带上水杯；终点有拉伸指导。")},
    };
    if (id.isEmpty())
        id = currentActivityId();
    const auto it
        = std::find_if(all.begin(), all.end(), [&id](const Activity &a) { return a.id == id; });
    if (it == all.end())
        return std::nullopt;
    QVariantList people;
    for (int uploader = 0; uploader < 3; ++uploader)
        people.append(
            QVariantMap {{"headportrait", b + "media/" + DemoContent::headFile(uploader)}});
    return QVariantMap {{"id", it->id},
                        {"image", b + "media/" + DemoContent::activityFile(it->cover)},
                        {"title", it->title},
                        {"activity_start_time", it->start},
                        {"book_start_time", it->bookStart},
                        {"book_end_time", it->bookEnd},
                        {"address", it->address},
                        {"narrow_num", it->limit},
                        {"cost", it->cost},
                        {"activity_user_info", people},
                        {"highlight_describe", it->highlight},
                        {"experience_description", it->description},
                        {"describe_image", b + "media/" + DemoContent::activityFile(it->picture)},
                        {"is_activity", QStringLiteral("0")}};
}

HttpResponse DemoServer::activity(const WireRequest &r)
{
    const std::optional<QVariantMap> record
        = activityRecord(r.arg(QStringLiteral("activity_id")), base(r));
    if (!record)
        return fail(4701, QStringLiteral("活动不存在"));
    return ok(4702, QString(), *record);
}

HttpResponse DemoServer::guestApplication(const WireRequest &r)
{
    QVariantMap application;
    for (const char *key :
         {"user_id", "telphone", "weixin", "career_info", "skilful_info", "information"})
        application.insert(QLatin1String(key), r.arg(QLatin1String(key)));
    m_guestApplications.append(application);
    // An application from a known user makes him a featured host at once; the demo has no
    // one to review it.
    if (const qint64 user = signedIn(r))
        m_hosts.insert(user);
    return ok(4504, QStringLiteral("申请已提交"));
}

} // namespace demo

namespace demo {

namespace {

constexpr qint64 minimumWithdrawal = 1000;
// How long a proved identity allows a new withdrawal password.
constexpr qint64 identityWindowSecs = 30 * 60;

bool isDigits(const QString &text, int length = -1)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return (length < 0 || text.size() == length) && digits.match(text).hasMatch();
}

} // namespace

qint64 DemoServer::walletNow() const
{
    return m_walletClock ? m_walletClock() : QDateTime::currentSecsSinceEpoch();
}

bool DemoServer::takeProof(QHash<qint64, qint64> &proofs, qint64 user)
{
    const auto it = proofs.constFind(user);
    if (it == proofs.constEnd())
        return false;
    const qint64 provedAt = it.value();
    proofs.erase(it);
    const qint64 age = walletNow() - provedAt;
    return age >= 0 && age <= proofWindowSecs;
}

bool DemoServer::passwordLocked(qint64 user) const
{
    return m_passwordTries.value(user).lockedUntil > walletNow();
}

bool DemoServer::checkPasswordTry(qint64 user, const QString &password)
{
    if (passwordLocked(user))
        return false;
    if (m_store->checkWithdrawPassword(user, password)) {
        m_passwordTries.remove(user);
        return true;
    }
    PasswordTries &tries = m_passwordTries[user];
    if (++tries.wrong >= maxPasswordTries) {
        tries.wrong = 0;
        tries.lockedUntil = walletNow() + passwordLockSecs;
    }
    return false;
}

QVariantMap DemoServer::walletInfo(const WireRequest &r) const
{
    const qint64 user = signedIn(r);
    const qint64 balance = user ? m_store->wallet(user).balance : 0;
    return {{"wool", QString::number(balance)}, {"rmb", QString::number(balance / 100)}};
}

HttpResponse DemoServer::walletAccounts(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(3601, QStringLiteral("请先登录"));
    const QString hasPassword = yes(m_store->wallet(user).hasPassword);
    const QList<DemoStore::PayeeAccount> accounts = m_store->accounts(user);
    if (accounts.isEmpty()) {
        return HttpResponse::json(QVariantMap {{"code", 3604},
                                               {"message", QStringLiteral("暂无支付宝账户")},
                                               {"is_zhifumima", hasPassword}});
    }
    QVariantList rows;
    for (const auto &a : accounts)
        rows.append(QVariantMap {
            {"zhifubao", a.zhifubao}, {"zhifubao_xingming", a.name}, {"zhifu_telphone", a.phone}});
    return HttpResponse::json(QVariantMap {
        {"code", 3603}, {"message", QString()}, {"info", rows}, {"is_zhifumima", hasPassword}});
}

HttpResponse DemoServer::walletCode(const WireRequest &r, const QString &purpose)
{
    const QString phone = r.arg("phone_number");
    if (!isDigits(phone, 11))
        return fail(7001, QStringLiteral("手机号不正确"));
    sendCode(phone, purpose);
    return ok(7002, QStringLiteral("验证码已发送"));
}

HttpResponse DemoServer::walletPhoneCheck(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    const QString phone = r.arg("phone_number");
    if (!user || !m_store->takeCode(phone, QStringLiteral("提现"), r.arg("code")))
        return fail(3901, QStringLiteral("验证码错误"));
    if (!m_store->setVerifiedPhone(user, phone))
        return fail(3901, QStringLiteral("验证失败"));
    m_phoneProofs.insert(user, walletNow());
    return ok(3902, QStringLiteral("验证成功"));
}

HttpResponse DemoServer::walletBinding(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(4401, QStringLiteral("请先登录"));
    const QString account = r.arg("zhifubao");
    const QString name = r.arg("zhifubao_xingming");
    if (!(QDV::isValidateEmail(account) || QDV::checkPhoneNumInput(account)) || name.isEmpty())
        return fail(4401, QStringLiteral("账号或姓名不正确"));
    // The wire names the user but proves nothing: a first binding needs a phone just proved
    // by a code sent to it, a further one the withdrawal password just confirmed. Either
    // proof is used up by the binding it allows; an account that cannot be bound leaves it,
    // so the user may type another.
    const DemoStore::Wallet wallet = m_store->wallet(user);
    QHash<qint64, qint64> &proofs = wallet.hasPassword ? m_passwordProofs : m_phoneProofs;
    const qint64 provedAt = proofs.value(user);
    if (!takeProof(proofs, user) || (!wallet.hasPassword && wallet.verifiedPhone.isEmpty())) {
        return fail(4401,
                    wallet.hasPassword ? QStringLiteral("请先验证提现密码")
                                       : QStringLiteral("请先验证手机号"));
    }
    if (!m_store->bindAccount(user, {account, name, wallet.verifiedPhone})) {
        proofs.insert(user, provedAt);
        return fail(4401, QStringLiteral("该账号已绑定"));
    }
    return ok(4402, QStringLiteral("绑定成功"));
}

HttpResponse DemoServer::walletPasswordCheck(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(4101, QStringLiteral("密码错误"));
    if (passwordLocked(user))
        return fail(4101, QStringLiteral("密码错误次数过多，请稍后再试"));
    if (!checkPasswordTry(user, r.arg("password")))
        return fail(4101, QStringLiteral("密码错误"));
    m_passwordProofs.insert(user, walletNow());
    return ok(4103, QStringLiteral("验证成功"));
}

HttpResponse DemoServer::walletPassword(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    const QString password = r.arg("zhifu_mima");
    if (!user || !isDigits(password, 6))
        return fail(3701, QStringLiteral("密码须为6位数字"));
    const DemoStore::Wallet wallet = m_store->wallet(user);
    const bool proved = wallet.identityCheckedAt > 0
        && QDateTime::currentSecsSinceEpoch() - wallet.identityCheckedAt <= identityWindowSecs;
    // Storing the same password again is harmless, but it is a password check like any
    // other and counts its wrong tries; another one needs no password yet or a proved
    // identity.
    if (wallet.hasPassword && !proved && !checkPasswordTry(user, password))
        return fail(3701, QStringLiteral("请先验证身份"));
    if (!m_store->setWithdrawPassword(user, password))
        return fail(3701, QStringLiteral("设置失败"));
    // The pending withdrawal (or the binding) that follows a new password needs no check.
    m_passwordTries.remove(user);
    m_passwordProofs.insert(user, walletNow());
    return ok(3702, QStringLiteral("设置成功"));
}

HttpResponse DemoServer::walletIdentityCheck(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(4201, QStringLiteral("请先登录"));
    const QString account = r.arg("zhifubao");
    const QString phone = r.arg("phone_number");
    bool owned = false;
    for (const auto &a : m_store->accounts(user))
        owned = owned
            || (a.zhifubao == account && a.name == r.arg("zhifubao_xingming") && a.phone == phone);
    if (!owned || !m_store->takeCode(phone, QStringLiteral("找回提现密码"), r.arg("code")))
        return fail(4201, QStringLiteral("验证失败"));
    m_store->setIdentityChecked(user);
    return ok(4204, QStringLiteral("验证成功"));
}

HttpResponse DemoServer::withdrawal(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    if (!user)
        return fail(4301, QStringLiteral("请先登录"));
    // The withdrawal carries no password: it is allowed by the check (or the new password)
    // just before it, and uses that proof up whatever the answer.
    if (!takeProof(m_passwordProofs, user))
        return fail(4301, QStringLiteral("请先验证提现密码"));
    const QString text = r.arg("wool");
    bool okNumber = false;
    const qint64 wool = text.toLongLong(&okNumber);
    const DemoStore::Wallet wallet = m_store->wallet(user);
    if (!isDigits(text) || !okNumber || wool < minimumWithdrawal || wool > wallet.balance)
        return fail(4301, QStringLiteral("提现数量不正确"));
    bool bound = false;
    for (const auto &a : m_store->accounts(user))
        bound = bound || a.zhifubao == r.arg("zhifubao");
    if (!bound)
        return fail(4302, QStringLiteral("账户未绑定"));
    if (!m_store->withdraw(user, wool, r.arg("zhifubao"), r.arg("zhifubao_xingming")))
        return fail(4301, QStringLiteral("提现失败"));
    return ok(4303, QStringLiteral("提现申请已提交"),
              QVariantMap {{"wool", QString::number(wallet.balance - wool)}});
}

} // namespace demo

namespace demo {

namespace {

// Wool in yuan, 100 to the yuan, as the shortest decimal text: 8000 is "80", 7050 "70.5".
QString yuan(qint64 wool)
{
    const QString sign = wool < 0 ? QStringLiteral("-") : QString();
    const quint64 magnitude = wool < 0 ? quint64(0) - quint64(wool) : quint64(wool);
    QString text = sign + QString::number(magnitude / 100);
    const quint64 cents = magnitude % 100;
    if (cents % 10)
        text += QStringLiteral(".%1").arg(cents, 2, 10, QLatin1Char('0'));
    else if (cents)
        text += QStringLiteral(".%1").arg(cents / 10);
    return text;
}

QString dateText(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

HttpResponse DemoServer::woolBalance(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    const qint64 balance = user ? m_store->wallet(user).balance : 0;
    // The withdrawable amount is the whole balance, in yuan, beside `info`.
    const QVariantMap info {{"wool", QString::number(balance)}, {"is_v", hostFlag(user)}};
    return HttpResponse::json(QVariantMap {
        {"code", 3302}, {"message", QString()}, {"info", info}, {"is_wool", yuan(balance)}});
}

HttpResponse DemoServer::incomeHistory(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    QVariantList rows;
    for (const DemoStore::LedgerEntry &e :
         user ? m_store->ledger(user) : QList<DemoStore::LedgerEntry>()) {
        rows.append(QVariantMap {{"title", e.title},
                                 {"time_start", dateText(e.created)},
                                 {"type", e.spending ? QStringLiteral("1") : QStringLiteral("0")},
                                 {"rmb", yuan(e.wool)}});
    }
    bool more = false;
    const QVariantList page = slice(rows, pageOf(r), historyPageSize, &more);
    return ok(more ? 3403 : 3404, QString(), page);
}

HttpResponse DemoServer::withdrawalHistory(const WireRequest &r)
{
    const qint64 user = signedIn(r);
    QVariantList rows;
    qint64 total = 0;
    for (const DemoStore::Withdrawal &w :
         user ? m_store->withdrawals(user) : QList<DemoStore::Withdrawal>()) {
        rows.append(QVariantMap {{"title", QStringLiteral("提现到支付宝")},
                                 {"time", dateText(w.created)},
                                 {"rmb", yuan(w.wool)}});
        total += w.wool;
    }
    bool more = false;
    const QVariantList page = slice(rows, pageOf(r), historyPageSize, &more);
    return HttpResponse::json(QVariantMap {{"code", more ? 3503 : 3504},
                                           {"message", QString()},
                                           {"info", page},
                                           {"his_rmb", yuan(total)}});
}

} // namespace demo

namespace demo {

namespace {

// The chat platform's XML: one element per key under <xml>, texts in CDATA or plain.
QVariantMap readXml(const QByteArray &body)
{
    QVariantMap map;
    QXmlStreamReader xml(body);
    int depth = 0;
    QString key;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2)
                key = xml.name().toString();
            break;
        case QXmlStreamReader::Characters:
            if (depth == 2)
                map.insert(key, map.value(key).toString() + xml.text().toString());
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return {};
    return map;
}

// The chat platform's signature: the non-empty pairs but `sign` in key order, then the
// merchant key, MD5 in upper-case hex.
QString chatSign(const QVariantMap &pairs)
{
    QString text;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        const QString value = it.value().toString();
        if (value.isEmpty() || it.key() == QLatin1String("sign")
            || it.key() == QLatin1String("key"))
            continue;
        text += it.key() + QLatin1Char('=') + value + QLatin1Char('&');
    }
    text += QStringLiteral("key=") + QLatin1String(DemoServer::chatMerchantKey);
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QByteArray writeXml(QVariantMap pairs)
{
    pairs.insert(QStringLiteral("sign"), chatSign(pairs));
    QByteArray xml = "<xml>";
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        const QByteArray key = it.key().toUtf8();
        xml += "<" + key + "><![CDATA[" + it.value().toString().toUtf8() + "]]></" + key + ">";
    }
    return xml + "</xml>";
}

HttpResponse xmlReply(const QVariantMap &pairs)
{
    return HttpResponse::text(writeXml(pairs), "text/xml; charset=utf-8");
}

HttpResponse xmlFailure(const QString &message)
{
    return HttpResponse::text(
        "<xml><return_code><![CDATA[FAIL]]></return_code><return_msg><![CDATA[" + message.toUtf8()
            + "]]></return_msg></xml>",
        "text/xml; charset=utf-8");
}

QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &c : raw)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

} // namespace

QString DemoServer::orderNumber(qint64 id)
{
    return QStringLiteral("VM%1").arg(id, 8, 10, QLatin1Char('0'));
}

std::optional<qint64> DemoServer::orderOf(const QString &number)
{
    static const QRegularExpression form(QStringLiteral("^VM([0-9]{8,18})$"));
    const QRegularExpressionMatch match = form.match(number);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

QString DemoServer::addPrepay(const Prepay &prepay)
{
    const QString id = QStringLiteral("wx") + randomHex(16);
    m_prepays.insert(id, prepay);
    return id;
}

bool DemoServer::settle(const QString &number, const QString &way, const QString &totalFee)
{
    // Only an unpaid order of this way, for exactly its amount, is settled.
    const std::optional<qint64> id = orderOf(number);
    const std::optional<DemoStore::PayOrder> order
        = id ? m_store->order(*id) : std::optional<DemoStore::PayOrder>();
    if (!order || order->way != way || totalFee != QString::number(order->rmb))
        return false;
    return m_store->settleOrder(*id);
}

HttpResponse DemoServer::platformNotification(const WireRequest &r)
{
    const QString status = r.field(QStringLiteral("trade_status"));
    const bool paid
        = status == QLatin1String("TRADE_SUCCESS") || status == QLatin1String("TRADE_FINISHED");
    if (!paid
        || !settle(r.field(QStringLiteral("out_trade_no")), QStringLiteral("platform"),
                   r.field(QStringLiteral("total_fee"))))
        return HttpResponse::text("fail", "text/plain");
    return HttpResponse::text("success", "text/plain");
}

HttpResponse DemoServer::chatNotification(const WireRequest &r)
{
    const QVariantMap note = readXml(r.body);
    if (note.isEmpty() || note.value(QStringLiteral("sign")).toString() != chatSign(note))
        return xmlFailure(QStringLiteral("签名错误"));
    if (note.value(QStringLiteral("return_code")).toString() != QLatin1String("SUCCESS")
        || note.value(QStringLiteral("result_code")).toString() != QLatin1String("SUCCESS")
        || !settle(note.value(QStringLiteral("out_trade_no")).toString(), QStringLiteral("chat"),
                   note.value(QStringLiteral("total_fee")).toString()))
        return xmlFailure(QStringLiteral("订单不符"));
    return HttpResponse::text("<xml><return_code><![CDATA[SUCCESS]]></return_code>"
                              "<return_msg><![CDATA[OK]]></return_msg></xml>",
                              "text/xml; charset=utf-8");
}

HttpResponse DemoServer::unifiedOrder(const WireRequest &r)
{
    const QVariantMap order = readXml(r.body);
    if (order.isEmpty())
        return xmlFailure(QStringLiteral("XML格式错误"));
    if (order.value(QStringLiteral("sign")).toString() != chatSign(order))
        return xmlFailure(QStringLiteral("签名错误"));
    QVariantMap reply {{"return_code", "SUCCESS"},
                       {"return_msg", "OK"},
                       {"appid", order.value(QStringLiteral("appid"))},
                       {"mch_id", order.value(QStringLiteral("mch_id"))},
                       {"nonce_str", randomHex(16)}};
    static const QRegularExpression fee(QStringLiteral("^[1-9][0-9]{0,11}$"));
    const QString notify = order.value(QStringLiteral("notify_url")).toString();
    const QString tradeNo = order.value(QStringLiteral("out_trade_no")).toString();
    const QString total = order.value(QStringLiteral("total_fee")).toString();
    const QUrl notifyUrl(notify, QUrl::StrictMode);
    const bool valid = !tradeNo.isEmpty() && fee.match(total).hasMatch()
        && order.value(QStringLiteral("trade_type")).toString() == QLatin1String("APP")
        && !order.value(QStringLiteral("body")).toString().isEmpty() && notifyUrl.isValid()
        && (notifyUrl.scheme() == QLatin1String("http")
            || notifyUrl.scheme() == QLatin1String("https"));
    if (!valid) {
        reply.insert(QStringLiteral("result_code"), QStringLiteral("FAIL"));
        reply.insert(QStringLiteral("err_code"), QStringLiteral("PARAM_ERROR"));
        reply.insert(QStringLiteral("err_code_des"), QStringLiteral("参数错误"));
        return xmlReply(reply);
    }
    reply.insert(QStringLiteral("result_code"), QStringLiteral("SUCCESS"));
    reply.insert(QStringLiteral("trade_type"), QStringLiteral("APP"));
    reply.insert(QStringLiteral("prepay_id"), addPrepay({notify, tradeNo, total}));
    return xmlReply(reply);
}

HttpResponse DemoServer::chatPayConfirm(const WireRequest &r)
{
    // The payer confirmed in the chat application: the prepay order is paid once, and its
    // notification goes to the address the order carries.
    const QVariantMap confirm = readXml(r.body);
    const auto it = m_prepays.constFind(confirm.value(QStringLiteral("prepay_id")).toString());
    if (it == m_prepays.constEnd())
        return xmlFailure(QStringLiteral("订单不存在"));
    const Prepay prepay = it.value();
    m_prepays.erase(it);
    const QVariantMap note {{"return_code", "SUCCESS"},
                            {"result_code", "SUCCESS"},
                            {"appid", confirm.value(QStringLiteral("appid"))},
                            {"mch_id", QString(chatMerchantId)},
                            {"nonce_str", randomHex(16)},
                            {"trade_type", "APP"},
                            {"out_trade_no", prepay.outTradeNo},
                            {"total_fee", prepay.totalFee},
                            {"transaction_id", randomHex(14)},
                            {"time_end", QDateTime::currentDateTime().toString("yyyyMMddHHmmss")}};
    if (!m_notifier)
        m_notifier = new QNetworkAccessManager(this);
    QNetworkRequest request {QUrl(prepay.notifyUrl)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml"));
    QNetworkReply *reply = m_notifier->post(request, writeXml(note));
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return HttpResponse::text("<xml><return_code><![CDATA[SUCCESS]]></return_code></xml>",
                              "text/xml; charset=utf-8");
}

} // namespace demo
