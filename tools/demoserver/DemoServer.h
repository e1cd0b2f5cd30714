#pragma once

#include "DemoCatalog.h"
#include "DemoStore.h"

#include "httpserver/HttpServer.h"
#include "network/wire/HttpResponse.h"
#include "network/wire/WireRequest.h"

#include <QHash>
#include <QVariantMap>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTcpSocket;

namespace demo {

class DemoContent;

// The local demo server: it speaks the application's wire format on 127.0.0.1 and answers
// every call with the success codes the client expects, from a small catalogue of videos
// and a SQLite store of what its users did. It serves the pictures, videos and voice clips
// that it names, which it makes itself on first start.
class DemoServer : public wire::HttpServer
{
    Q_OBJECT
public:
    // `dataDir` holds the store ("demo.db"), the media it makes and the uploads it receives.
    explicit DemoServer(const QString &dataDir, QObject *parent = nullptr);
    ~DemoServer() override;

    // Listens on the loopback interface only; 0 picks a free port. False when it cannot.
    bool listenOnLoopback(quint16 port);
    // Makes the media that replies name first and only then listens, so that no client is
    // ever told of a picture or a video that does not exist yet; reports through ready().
    void listenOnLoopbackWhenReady(quint16 port);
    quint16 port() const { return m_port; }
    QString baseUrl() const;

    DemoStore &store() { return *m_store; }
    DemoContent &content() { return *m_content; }
    QString dataDir() const { return m_dataDir; }
    // The verification code last sent to `phone`, as printed, until it is used or expires.
    QString lastCode(const QString &phone) const { return m_phoneCodes.value(phone).code; }
    // Where verification codes are printed; stdout by default.
    void setCodePrinter(std::function<void(const QString &line)> printer);
    // The featured-host applications received, oldest first, each with the fields as they
    // were sent.
    QList<QVariantMap> guestApplications() const { return m_store->hostApplications().all(); }
    // "1" once a featured-host application of `user` has been stored, else "0": the `is_v`
    // that the replies about that user carry.
    QString hostFlag(qint64 user) const;
    // The wallet's clock, in seconds since 1970: how long a proof holds, a refused password
    // check or sign-in waits, and how many codes a phone was sent lately. Tests move it.
    void setWalletClock(std::function<qint64()> clock) { m_walletClock = std::move(clock); }
    // A withdrawal password check or a new password proves the user for one withdrawal or
    // one binding within this time; a phone proved by a code, for one first binding.
    static constexpr qint64 proofWindowSecs = 10 * 60;
    // Wrong withdrawal passwords allowed in a row before the check refuses for a while.
    static constexpr int maxPasswordTries = 5;
    static constexpr qint64 passwordLockSecs = 15 * 60;
    // A phone is sent at most this many codes within the window, and its wrong codes, of
    // whichever code, count together within it: after maxCodeTries no code of it is taken
    // until the window has passed since the first of them.
    static constexpr int maxCodesSent = 5;
    static constexpr qint64 codeWindowSecs = 10 * 60;
    // The phones whose codes are followed at once: those with a code not yet used nor
    // expired, or codes sent or wrong codes within the window. A phone that is none of those
    // is let go as their number grows, and when it would pass the bound; a phone that would
    // pass it all the same is sent no code, and its wrong codes count for nothing, until
    // one is let go: any program of the machine may ask codes for phones without end.
    static constexpr int maxCodePhones = 10000;
    void setMaxCodePhones(int phones);
    int codePhones() const { return int(m_phoneCodes.size()); }
    // Lets go of the phones that are no longer followed, and of the store's expired codes.
    void letGoOfOldCodes();
    // A connection that has been silent this long is closed; the unfinished requests of all
    // connections together may hold this much memory.
    static constexpr qint64 idleSecs = 30;
    static constexpr qsizetype maxPendingBytes = 64 * 1024 * 1024;
    // The longest payee account and payee name a binding takes.
    static constexpr int maxAccountLength = 64;
    static constexpr int maxPayeeNameLength = 32;
    // The longest texts the server stores, as the application's screens allow them: a
    // nickname as the outside sign-in cuts it and a nickname edit takes it, a comment as the
    // comment boxes cut it, a profile label as its editor does. Feedback, whose box sets no
    // limit, is held to a comment's; a push token (the hex of a device token, at most 100
    // bytes) and a head-picture address, which nobody types, to ample bounds; so are the
    // lines of a featured-host application and its introduction, whose form sets none. The
    // ids an outside platform or a reply names are held to a payee account's length (an
    // outside account id to twice that).
    static constexpr int maxNicknameLength = 20;
    static constexpr int maxCommentLength = 2000;
    static constexpr int maxFeedbackLength = maxCommentLength;
    static constexpr int maxLabelLength = 30;
    static constexpr int maxTokenLength = 256;
    static constexpr int maxAddressLength = 2048;
    static constexpr int maxApplicationLineLength = 100;
    static constexpr int maxApplicationTextLength = maxCommentLength;
    // The largest head picture taken: its bytes, and its pixels a side, as the application
    // sends them. A larger one is refused unread, for its pixels cost far more than its
    // bytes: a hundred kilobytes may announce over a hundred megabytes of them.
    static constexpr qsizetype maxPictureBytes = 8 * 1024 * 1024;
    static constexpr int maxPictureSide = 2048;
    // The demo merchant at the chat platform: its id and the key that signs its messages.
    static constexpr const char *chatMerchantId = "1900000109";
    static constexpr const char *chatMerchantKey = "velmora-demo-merchant-key";
    // Payment orders are numbered "VM" and eight digits or more; none for another text.
    static QString orderNumber(qint64 id);
    static std::optional<qint64> orderOf(const QString &number);
    // The id of the activity the server announces as current.
    static QString currentActivityId() { return QStringLiteral("1"); }

    // Answers one decoded call; the HTTP side calls it for every request that names no file
    // (files are streamed from disk).
    wire::HttpResponse respond(const wire::WireRequest &request);

    static constexpr int feedPageSize = 5;
    static constexpr int commentPageSize = 10;
    static constexpr int guestReplyPageSize = 4;
    static constexpr int collectionPageSize = 10;
    // The mine tab's lists: collections, comments received and sent, activities.
    static constexpr int minePageSize = 10;
    // The wallet's income and withdrawal histories.
    static constexpr int historyPageSize = 10;

Q_SIGNALS:
    // listenOnLoopbackWhenReady() is done: listening, or the port could not be had.
    void ready(bool listening);

protected:
    void handleRequest(const wire::WireRequest &request, QTcpSocket *socket) override;
    wire::HttpResponse refusal(int status) const override;
    // A multipart body is decoded away from the event loop, and the head picture it carries
    // to a registration or a profile edit is read and made PNG there.
    bool decodesApart(const wire::WireRequest &request) const override;
    void prepare(wire::WireRequest &request) const override;

private:
    using Handler = std::function<wire::HttpResponse(const wire::WireRequest &)>;
    enum Method { Get, Post };
    struct Route
    {
        QByteArray method;
        Handler handler;
    };
    void route(Method method, const QString &path, Handler handler);
    void addRoutes();
    // False for a request that a web page may have sent: one carrying an Origin, or naming
    // another host than this server's loopback address or name and port.
    bool fromApplication(const wire::WireRequest &request) const;

    // The pieces of replies and requests that the areas share (DemoServer.cpp).
    QString base(const wire::WireRequest &request) const;
    qint64 signedIn(const wire::WireRequest &request) const;
    // Sends a code to an eleven-digit phone; false when it is none, or was sent its share of
    // codes lately.
    bool sendCode(const QString &phone, const QString &purpose);
    // What became of a code: taken, or refused as wrong, or refused because the phone has had
    // its share of wrong codes lately (the wrong one that makes up the share included).
    enum class CodeCheck { Taken, Wrong, Locked };
    // Uses up `code` when it is the phone's latest code for `purpose` and the phone is not
    // locked; a wrong one counts against the phone.
    CodeCheck takeCode(const QString &phone, const QString &purpose, const QString &code);
    // Whether the phone's wrong codes within the window keep its codes from being taken.
    bool codesLocked(const QString &phone) const;
    // Whether `phone` is followed, or room is left, or made, to follow it.
    bool roomForPhone(const QString &phone);
    // What a refused check says: that the phone is locked for a while, else `wrong`.
    static QString codeRefusal(CodeCheck check,
                               const QString &wrong = QStringLiteral("验证码错误"));
    // Stores the picture that prepare() made of the request's "file" part; its address, or
    // empty, with why when the picture was refused, when there is none.
    QString saveUpload(const wire::WireRequest &request, const QString &prefix,
                       QString *refusal = nullptr);
    // Streams a file of the media or uploads folder, or the sample video under a download
    // path; false when the request names none of those.
    bool serveFile(const wire::WireRequest &request, QTcpSocket *socket) const;

    // The handlers, one per call of the client, by area: the account (DemoServerAccount.cpp).
    QVariantMap profile(const DemoStore::User &user, const QString &base) const;
    wire::HttpResponse phoneLogin(const wire::WireRequest &r);
    wire::HttpResponse platformLogin(const wire::WireRequest &r);
    wire::HttpResponse chatUserInfo(const wire::WireRequest &r);
    wire::HttpResponse registrationCode(const wire::WireRequest &r);
    wire::HttpResponse registration(const wire::WireRequest &r);
    wire::HttpResponse resetCode(const wire::WireRequest &r);
    wire::HttpResponse passwordReset(const wire::WireRequest &r);
    wire::HttpResponse pushToken(const wire::WireRequest &r);
    wire::HttpResponse feedback(const wire::WireRequest &r);
    wire::HttpResponse profileEdit(const wire::WireRequest &r);
    wire::HttpResponse profileInfo(const wire::WireRequest &r);

    // The feed, the video page and its comments (DemoServerFeed.cpp).
    QVariantMap videoDictionary(const DemoCatalog::Video &video, qint64 user,
                                const QString &base) const;
    QVariantList commentRows(int video, const QString &base) const;
    QVariantList catalogCommentRows(int video, const QString &base) const;
    QVariantMap storedCommentRow(const DemoStore::Comment &comment, const QString &base) const;
    wire::HttpResponse feed(const wire::WireRequest &r);
    wire::HttpResponse videoComments(const wire::WireRequest &r);
    wire::HttpResponse collect(const wire::WireRequest &r, bool on);
    wire::HttpResponse like(const wire::WireRequest &r);
    wire::HttpResponse comment(const wire::WireRequest &r);
    wire::HttpResponse collectionList(const wire::WireRequest &r);
    wire::HttpResponse collectionDelete(const wire::WireRequest &r);
    wire::HttpResponse videoDetail(const wire::WireRequest &r, int okCode, int failCode);

    // The tab-bar screens' content (DemoServerTabBar.cpp).
    wire::HttpResponse picks(const wire::WireRequest &r);
    wire::HttpResponse consultationPage(const wire::WireRequest &r);
    wire::HttpResponse reservations(const wire::WireRequest &r);
    wire::HttpResponse questions(const wire::WireRequest &r);
    wire::HttpResponse courseDetail(const wire::WireRequest &r);
    wire::HttpResponse enrolment(const wire::WireRequest &r, bool on);
    wire::HttpResponse myActivities(const wire::WireRequest &r);
    wire::HttpResponse myCollections(const wire::WireRequest &r);
    wire::HttpResponse receivedComments(const wire::WireRequest &r);
    wire::HttpResponse sentComments(const wire::WireRequest &r);
    wire::HttpResponse commentDelete(const wire::WireRequest &r);
    // The record of activity `id` (the current one when empty), or none for an unknown id.
    std::optional<QVariantMap> activityRecord(QString id, const QString &base) const;
    wire::HttpResponse activity(const wire::WireRequest &r);
    wire::HttpResponse guestApplication(const wire::WireRequest &r);

    // The live tab (DemoServerLive.cpp).
    wire::HttpResponse liveDetail(const wire::WireRequest &r);
    wire::HttpResponse pastEpisodes(const wire::WireRequest &r);
    wire::HttpResponse guestReplies(const wire::WireRequest &r);

    // The wallet (DemoServerWallet.cpp).
    qint64 walletNow() const;
    // A proof of the wallet: when it was made, and whether it may bind an account as well as
    // allow a withdrawal.
    struct Proof
    {
        qint64 at = 0;
        bool mayBind = true;
    };
    // The proofs are kept a while, each used up by the one step it allows; none when it is
    // missing or too old.
    std::optional<Proof> takeProof(QHash<qint64, Proof> &proofs, qint64 user);
    // The phone that is the user's own: the one he registered with, else the first one he
    // proved; empty while he has none.
    QString ownPhone(qint64 user) const;
    struct PasswordTries
    {
        int wrong = 0;
        qint64 lockedUntil = 0;
    };
    bool locked(const QHash<qint64, PasswordTries> &tries, qint64 user) const;
    // Counts a password try of `user`, returning `right` unless the check is locked: a right
    // one clears the count, maxPasswordTries wrong ones in a row lock it for passwordLockSecs.
    bool countTry(QHash<qint64, PasswordTries> &tries, qint64 user, bool right);
    bool passwordLocked(qint64 user) const { return locked(m_passwordTries, user); }
    // A checked withdrawal password: right ones clear the count, wrong ones lock the check.
    bool checkPasswordTry(qint64 user, const QString &password);
    QVariantMap walletInfo(const wire::WireRequest &r) const;
    wire::HttpResponse walletAccounts(const wire::WireRequest &r);
    wire::HttpResponse walletCode(const wire::WireRequest &r, const QString &purpose);
    wire::HttpResponse walletPhoneCheck(const wire::WireRequest &r);
    wire::HttpResponse walletBinding(const wire::WireRequest &r);
    wire::HttpResponse walletPasswordCheck(const wire::WireRequest &r);
    wire::HttpResponse walletPassword(const wire::WireRequest &r);
    wire::HttpResponse walletIdentityCheck(const wire::WireRequest &r);
    wire::HttpResponse withdrawal(const wire::WireRequest &r);
    // The wallet home's balance, and the two histories of the wallet.
    wire::HttpResponse woolBalance(const wire::WireRequest &r);
    wire::HttpResponse incomeHistory(const wire::WireRequest &r);
    wire::HttpResponse withdrawalHistory(const wire::WireRequest &r);

    // Payment orders and notifications (DemoServerPayments.cpp).
    wire::HttpResponse createOrder(const wire::WireRequest &r, bool chat);
    // A prepay order of the chat platform waits for its payer's confirmation.
    struct Prepay
    {
        QString notifyUrl;
        QString outTradeNo;
        QString totalFee;
    };
    QString addPrepay(const Prepay &prepay);
    bool settle(const QString &number, const QString &way, const QString &totalFee);
    wire::HttpResponse platformNotification(const wire::WireRequest &r);
    wire::HttpResponse chatNotification(const wire::WireRequest &r);
    wire::HttpResponse unifiedOrder(const wire::WireRequest &r);
    wire::HttpResponse chatPayConfirm(const wire::WireRequest &r);

    QString m_dataDir;
    std::unique_ptr<DemoStore> m_store;
    DemoContent *m_content;
    quint16 m_port = 0;
    QHash<QString, Route> m_routes;
    // Which collection list each user was served last: the two lists delete through the one
    // path with the same fields, and each expects its own success code. A page's read of
    // either list is refused before it runs when the browser sends an Origin or fetch
    // metadata; a browser too old to send them can still have a picture's GET of a list
    // answered, unread by the page, and so pick the code that the user's next delete gets.
    QHash<qint64, bool> m_tabBarCollections;
    std::function<void(const QString &)> m_printCode;
    // The wallet's proofs, by user, and wrong password tries. A first binding leaves a proof
    // for the first password, which the user sets next.
    std::function<qint64()> m_walletClock;
    QHash<qint64, Proof> m_passwordProofs;
    QHash<qint64, Proof> m_phoneProofs;
    QHash<qint64, Proof> m_bindingProofs;
    QHash<qint64, PasswordTries> m_passwordTries;
    // Wrong sign-in passwords, by user; they lock sign-in as wrong withdrawal passwords lock
    // the wallet.
    QHash<qint64, PasswordTries> m_signInTries;
    // When each phone was sent a code and typed a wrong one, within the code window, and the
    // code it was sent last, while it may be taken.
    struct PhoneCodes
    {
        QList<qint64> sent;
        QList<qint64> wrong;
        QString code;
        qint64 codeAt = 0;
    };
    QHash<QString, PhoneCodes> m_phoneCodes;
    int m_maxCodePhones = maxCodePhones;
    // The number of phones at which they are next looked over, and when they were last.
    qsizetype m_lookOverAt = 0;
    qint64 m_lookedOverAt = std::numeric_limits<qint64>::min();
    QHash<QString, Prepay> m_prepays;
    QNetworkAccessManager *m_notifier = nullptr;
};

} // namespace demo
