#pragma once

#include "DemoHostApplications.h"

#include <QDateTime>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

struct sqlite3;

namespace demo {

// Everything the demo server learns from its users, in one SQLite file: accounts,
// verification codes, likes, collections, comments, feedback, featured-host applications and
// push tokens. It survives a restart; every change is its own transaction. The file is the
// user's alone (0600), or the console says that it is not.
class DemoStore
{
public:
    explicit DemoStore(const QString &file);
    ~DemoStore();
    DemoStore(const DemoStore &) = delete;
    DemoStore &operator=(const DemoStore &) = delete;

    bool isOpen() const { return m_db != nullptr; }

    // Gives `path`, the store's folder or one of its files, `permissions` for its owner and
    // none for anyone else. Where the file system will not (one that keeps no owners, as on a
    // FAT stick, or a read-only one) it warns, naming the path, and returns false; the server
    // runs all the same, for its money is demo money, but whoever starts it learns that other
    // accounts of the machine may read the codes it keeps.
    static bool makePrivate(const QString &path, QFileDevice::Permissions permissions);

    struct User
    {
        qint64 id = 0;
        QString phone;
        QString nickname;
        QString label;
        QString headportrait;
    };
    std::optional<User> user(qint64 id) const;
    std::optional<User> userByPhone(const QString &phone) const;
    std::optional<User> userByPlatform(const QString &platform, const QString &openid) const;
    // Returns the new user's id, or 0 when the phone is taken or the write failed.
    qint64 createUser(const QString &phone, const QString &password, const QString &nickname,
                      const QString &headportrait);
    qint64 createPlatformUser(const QString &platform, const QString &openid,
                              const QString &nickname, const QString &headportrait);
    bool checkPassword(const QString &phone, const QString &password) const;
    bool setPassword(qint64 id, const QString &password);
    // `field` is one of "nickname", "label", "headportrait".
    bool updateUser(qint64 id, const QString &field, const QString &value);

    void saveCode(const QString &phone, const QString &purpose, const QString &code);
    // True, and the code is used up, when it matches the latest one for the phone. After
    // maxCodeTries wrong tries the code is void, and after codeLifeSecs it has expired.
    bool takeCode(const QString &phone, const QString &purpose, const QString &code);
    static constexpr int maxCodeTries = 5;
    static constexpr qint64 codeLifeSecs = 30 * 60;
    // Forgets the codes that have expired.
    void dropExpiredCodes();

    // False when the user had liked the video already, or on a store failure.
    bool like(qint64 user, int video);
    bool isLiked(qint64 user, int video) const;
    int likeCount(int video) const;
    bool collect(qint64 user, int video);
    bool uncollect(qint64 user, int video);
    bool isCollected(qint64 user, int video) const;
    int collectionCount(int video) const;
    struct Collected
    {
        int video;
        QDateTime time;
    };
    // Newest first.
    QList<Collected> collections(qint64 user) const;

    struct Comment
    {
        qint64 id;
        int video;
        qint64 user;
        QString cname;
        QString headportrait;
        int type; // 1 text, 2 voice
        QString content;
        QString voice;
        int voiceSeconds;
        QDateTime time;
        // The question this one answers and its asker, as the live tab sent them.
        QString returnId;
        QString returnUserId;
    };
    qint64 addComment(const Comment &comment);
    // Oldest first.
    QList<Comment> comments(int video) const;
    int commentCount(int video) const;
    // The user's own comments, newest first.
    QList<Comment> commentsBy(qint64 user) const;
    // Deletes comment `id` when `user` wrote it; false otherwise.
    bool deleteComment(qint64 user, qint64 id);

    bool addFeedback(qint64 user, const QString &content);

    // Featured-host applications.
    DemoHostApplications &hostApplications() { return m_hostApplications; }
    const DemoHostApplications &hostApplications() const { return m_hostApplications; }

    // A payment order the client asked for. It is paid, and an activity order books its
    // activity, only when the platform's payment notification settles it.
    struct PayOrder
    {
        qint64 id = 0;
        bool paid = false;
        qint64 user = 0;
        QString way; // "chat" or "platform"
        QString describe;
        qint64 rmb = 0; // in the way's unit: fen for the chat platform, yuan otherwise
        QString typeStyle;
        QString activityId;
        QString telphone;
    };
    // The new order's number, 0 when it could not be stored.
    qint64 addOrder(const PayOrder &order);
    std::optional<PayOrder> order(qint64 id) const;
    // Marks an unpaid order paid and books its activity, in one transaction; false when the
    // order is unknown or paid already.
    bool settleOrder(qint64 id);
    // Books an activity for the user as a paid activity order does.
    bool book(qint64 user, const QString &activityId);
    // The activities the user booked through an order, latest first.
    QStringList bookedActivities(qint64 user) const;
    // Courses a user enrolled in.
    bool enrol(qint64 user, int course);
    bool unenrol(qint64 user, int course);
    bool isEnrolled(qint64 user, int course) const;
    // The wallet of a user: a balance in 根 of wool (a new wallet starts with the demo
    // grant), the withdrawal password as a salted hash and whether it was set on a proof of
    // who the user is, the phone proved by a user who registered with none, and when the
    // user last proved who he is to set a new password.
    static constexpr qint64 demoGrant = 8000;
    struct Wallet
    {
        qint64 balance = demoGrant;
        bool hasPassword = false;
        bool passwordProved = false;
        QString verifiedPhone;
        qint64 identityCheckedAt = 0;
    };
    Wallet wallet(qint64 user) const;
    bool setWithdrawPassword(qint64 user, const QString &password, bool proved);
    bool checkWithdrawPassword(qint64 user, const QString &password) const;
    bool setVerifiedPhone(qint64 user, const QString &phone);
    bool setIdentityChecked(qint64 user);
    struct PayeeAccount
    {
        QString zhifubao;
        QString name; // zhifubao_xingming
        QString phone; // zhifu_telphone
    };
    // False when the account is bound already (to anyone) or on a store failure.
    bool bindAccount(qint64 user, const PayeeAccount &account);
    // In the order they were bound.
    QList<PayeeAccount> accounts(qint64 user) const;
    // Lowers the balance and records the withdrawal in one transaction; false when the
    // balance does not cover it or on a store failure.
    bool withdraw(qint64 user, qint64 wool, const QString &zhifubao, const QString &name);
    int withdrawalCount(qint64 user) const;
    // The wallet's ledger: what came in (the grant) and what went out (withdrawals), in 根,
    // newest first.
    struct LedgerEntry
    {
        QString title;
        qint64 wool = 0;
        bool spending = false;
        qint64 created = 0;
    };
    QList<LedgerEntry> ledger(qint64 user) const;
    struct Withdrawal
    {
        qint64 wool = 0;
        QString zhifubao;
        QString name;
        qint64 created = 0;
    };
    // Newest first.
    QList<Withdrawal> withdrawals(qint64 user) const;

    bool saveToken(qint64 user, const QString &token, const QString &imei);
    int rowCount(const QString &table) const;

private:
    bool exec(const char *sql) const;
    void migrate();
    bool ensureWallet(qint64 user) const;

    sqlite3 *m_db = nullptr;
    DemoHostApplications m_hostApplications;
};

} // namespace demo
