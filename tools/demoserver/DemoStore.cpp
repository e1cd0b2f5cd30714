/*
 * Keeps the demo server's data in one SQLite connection that nearly every method here shares. The
 * constructor makes the file private, opens it and brings its tables up to the newest schema, so
 * no other call may come before it; if opening fails the handle stays null. A typical method
 * prepares a Statement, binds values in the order of the question marks, then runs it or steps
 * through rows. Results such as "was a row added" come from sqlite3_changes, which belongs to the
 * connection and must be read before another statement writes. Wallet methods first make sure the
 * wallet row exists.
 */
#include "DemoStore.h"

#include "Statement.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <openssl/crypto.h>

namespace demo {

namespace {

// Starts from salt plus password and applies SHA-256 1000 times, appending the salt in each round;
// the result is 64 hex characters. The round count and layout are not stored with the hash, so
// changing either makes every password already in the file stop matching.
QString hashPassword(const QString &password, const QByteArray &salt)
{
    QByteArray digest = salt + password.toUtf8();
    for (int i = 0; i < 1000; ++i)
        digest = QCryptographicHash::hash(digest + salt, QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex());
}

// Returns 16 random bytes as 32 hex characters. That text itself is the salt fed to hashPassword,
// so it can go into a TEXT column and come back through toLatin1() as exactly the same bytes.
QByteArray newSalt()
{
    // The bytes may start uninitialized because the loop writes each of them; bounded(256) yields
    // 0 to 255.
    QByteArray salt(16, Qt::Uninitialized);
    for (char &c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    return salt.toHex();
}

// Stored hashes are compared in constant time, so the time of a refusal tells nothing of
// how much of a guess was right.
bool sameHash(const QString &a, const QString &b)
{
    const QByteArray left = a.toLatin1();
    const QByteArray right = b.toLatin1();
    // The sizes must be compared first: CRYPTO_memcmp reads left.size() bytes from both sides and
    // would run past a shorter right one. Two empty strings count as equal, so a caller for whom
    // empty means "none" has to test for that itself.
    return left.size() == right.size()
        && CRYPTO_memcmp(left.constData(), right.constData(), size_t(left.size())) == 0;
}

// Whole seconds since the epoch, the unit of the created columns and of codeLifeSecs. Rows written
// within the same second tie, which is why the newest-first queries add an id or rowid as second
// sort key.
qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Reads columns by position, so the query must select id, phone, nickname, label, headportrait in
// that order, and step() must have returned true before the call.
DemoStore::User userFrom(const Statement &s)
{
    return {s.integer(0), s.text(1), s.text(2), s.text(3), s.text(4)};
}

// The store keeps verification codes in plain text: the file and the journals beside it are
// the user's alone whatever the umask, made so before a byte is written. SQLite gives the
// journals it creates the file's own permissions; ones left by an older server are tightened.
void keepPrivate(const QString &file)
{
    // Read and write for the owner, the equivalent of 0600.
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile store(file);
    // NewOnly makes the open fail if the file appeared after the exists() test, so an existing
    // store is never truncated. The empty file left behind is a valid start for SQLite, which
    // treats it as a new database.
    if (!store.exists() && store.open(QIODevice::WriteOnly | QIODevice::NewOnly, own))
        store.close();
    // The empty suffix stands for the database file itself, so a store that existed before is
    // tightened along with its journals.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString part = file + QLatin1String(suffix);
        if (QFile::exists(part))
            DemoStore::makePrivate(part, own);
    }
}

} // namespace

// Compares first and changes the permissions only when they differ, then reads them back, so true
// means the file system really reports the wanted set. A failure is only warned about here;
// keepPrivate ignores the result and the store opens anyway.
bool DemoStore::makePrivate(const QString &path, QFileDevice::Permissions permissions)
{
    // The owner's, the group's and everyone's; the "user" flags only repeat ours.
    const QFileDevice::Permissions everyone(0x7077);
    // Qt reports the current user's rights in a digit of their own: an owner reading a 0600 file
    // gets 0x6600. Masked with 0x7077 that becomes 0x6000, which equals ReadOwner | WriteOwner;
    // without the mask the comparison would fail.
    QFile file(path);
    if ((file.permissions() & everyone) == permissions)
        return true;
    // A file system without owners may take the change and keep its own: what counts is what
    // it reports afterwards.
    const bool set = file.setPermissions(permissions);
    if (set && (file.permissions() & everyone) == permissions)
        return true;
    // Two different causes share this warning: the call succeeded but the permissions read back
    // differ, or the call itself failed and errorString() says why.
    qWarning().noquote() << QStringLiteral("Demo server: %1 cannot be made its owner's alone (%2);"
                                           " other accounts of this machine may read it.")
                                .arg(QDir::toNativeSeparators(path),
                                     set ? QStringLiteral("the file system keeps its own")
                                         : file.errorString());
    return false;
}

// The order matters: permissions before SQLite opens the file, the busy timeout before the first
// statement, and the host applications object before migrate(), which asks it to create its table.
DemoStore::DemoStore(const QString &file)
{
    keepPrivate(file);
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it still has to be
        // closed. Setting the pointer to null afterwards is what makes isOpen() return false and
        // exec() refuse.
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    // A statement that meets another connection's lock waits up to 2000 ms before it fails as
    // busy.
    sqlite3_busy_timeout(m_db, 2000);
    m_hostApplications = DemoHostApplications(m_db);
    // The journal mode cannot be switched to WAL inside a transaction, so this comes before
    // migrate() opens its first one.
    exec("PRAGMA journal_mode=WAL");
    migrate();
}

// Closing a null handle does nothing, so a store that failed to open needs no special case. SQLite
// refuses to close a connection with unfinalized statements, so no Statement may outlive the
// store.
DemoStore::~DemoStore()
{
    sqlite3_close(m_db);
}

bool DemoStore::exec(const char *sql) const
{
    return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Each step creates or alters tables and then records its number in the file, all in one
// transaction. To change the schema, add a new step at the end with the next number; editing an
// old step has no effect on files that have already passed it.
void DemoStore::migrate()
{
    // Numbered steps, so a data folder made by an older server is brought up to date.
    Statement version(m_db, "PRAGMA user_version");
    // Read once, before the steps, so one start runs all the missing ones in turn: a new file
    // reports 0 and goes through steps 1 to 9, a file at 5 runs only 6 to 9.
    const int have = version.step() ? int(version.integer(0)) : 0;
    if (have < 1) {
        exec("BEGIN");
        // phone is UNIQUE but may be NULL, and SQLite treats NULLs as distinct, so any number of
        // platform users without a phone can coexist. The index on platform and openid works the
        // same way for users who registered by phone.
        exec("CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " phone TEXT UNIQUE, salt TEXT, password TEXT, nickname TEXT NOT NULL DEFAULT '',"
             " label TEXT NOT NULL DEFAULT '', headportrait TEXT NOT NULL DEFAULT '',"
             " platform TEXT, openid TEXT, created INTEGER)");
        exec("CREATE UNIQUE INDEX IF NOT EXISTS users_platform ON users(platform, openid)");
        // One row per phone and purpose, so a code for one purpose neither replaces nor satisfies
        // another.
        exec("CREATE TABLE IF NOT EXISTS codes (phone TEXT, purpose TEXT, code TEXT,"
             " created INTEGER, PRIMARY KEY (phone, purpose))");
        exec("CREATE TABLE IF NOT EXISTS likes (user_id INTEGER, video INTEGER, created INTEGER,"
             " PRIMARY KEY (user_id, video))");
        exec("CREATE TABLE IF NOT EXISTS collections (user_id INTEGER, video INTEGER,"
             " created INTEGER, PRIMARY KEY (user_id, video))");
        exec("CREATE TABLE IF NOT EXISTS comments (id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " video INTEGER, user_id INTEGER, cname TEXT, headportrait TEXT, type INTEGER,"
             " content TEXT, voice TEXT, voice_time INTEGER, created INTEGER)");
        exec("CREATE TABLE IF NOT EXISTS feedback (id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " user_id INTEGER, content TEXT, created INTEGER)");
        exec("CREATE TABLE IF NOT EXISTS tokens (user_id INTEGER, token TEXT, imei TEXT,"
             " created INTEGER, PRIMARY KEY (user_id, token))");
        // The version number is part of the database and obeys the transaction, so tables and
        // number are committed together.
        exec("PRAGMA user_version = 1");
        exec("COMMIT");
    }
    if (have < 2) {
        exec("BEGIN");
        exec("CREATE TABLE IF NOT EXISTS orders (id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " user_id INTEGER, way TEXT, describe TEXT, rmb INTEGER, type_style TEXT,"
             " activity_id TEXT, telphone TEXT, created INTEGER)");
        exec("CREATE TABLE IF NOT EXISTS bookings (user_id INTEGER, activity_id TEXT,"
             " created INTEGER, PRIMARY KEY (user_id, activity_id))");
        exec("PRAGMA user_version = 2");
        exec("COMMIT");
    }
    if (have < 3) {
        exec("BEGIN");
        // identity_checked holds a time in seconds despite its flag-like default; 0 means no proof
        // is pending.
        exec("CREATE TABLE IF NOT EXISTS wallets (user_id INTEGER PRIMARY KEY, balance INTEGER,"
             " salt TEXT, password TEXT, verified_phone TEXT NOT NULL DEFAULT '',"
             " identity_checked INTEGER NOT NULL DEFAULT 0)");
        // zhifubao is unique over the whole table, so an account bound by one user cannot be bound
        // by another.
        exec("CREATE TABLE IF NOT EXISTS payee_accounts (id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " user_id INTEGER, zhifubao TEXT UNIQUE, name TEXT, phone TEXT, created INTEGER)");
        exec("CREATE TABLE IF NOT EXISTS withdrawals (id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " user_id INTEGER, wool INTEGER, zhifubao TEXT, name TEXT, created INTEGER)");
        exec("PRAGMA user_version = 3");
        exec("COMMIT");
    }
    if (have < 4) {
        exec("BEGIN");
        exec("CREATE TABLE IF NOT EXISTS enrolments (user_id INTEGER, course INTEGER,"
             " created INTEGER, PRIMARY KEY (user_id, course))");
        exec("PRAGMA user_version = 4");
        exec("COMMIT");
    }
    if (have < 5) {
        exec("BEGIN");
        // ADD COLUMN has no IF NOT EXISTS form and fails when the column is there already, so only
        // the version test keeps these from running twice. A NOT NULL column added to an existing
        // table also needs a non-null default, which fills the old rows.
        exec("ALTER TABLE comments ADD COLUMN return_id TEXT NOT NULL DEFAULT ''");
        exec("ALTER TABLE comments ADD COLUMN return_user_id TEXT NOT NULL DEFAULT ''");
        exec("PRAGMA user_version = 5");
        exec("COMMIT");
    }
    if (have < 6) {
        exec("BEGIN");
        exec("CREATE TABLE IF NOT EXISTS ledger (id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " user_id INTEGER, title TEXT, wool INTEGER, spending INTEGER, created INTEGER)");
        // Wallets opened before the ledger get their grant and withdrawals written into it.
        exec("INSERT INTO ledger (user_id, title, wool, spending, created)"
             " SELECT user_id, '新用户奖励', 8000, 0, strftime('%s', 'now') FROM wallets");
        // Inserting in id order gives the ledger rows ids in the same order, so withdrawals made
        // within one second still list correctly in ledger(). In a new file both source tables are
        // empty and nothing is copied.
        exec("INSERT INTO ledger (user_id, title, wool, spending, created)"
             " SELECT user_id, '提现', wool, 1, created FROM withdrawals ORDER BY id");
        exec("PRAGMA user_version = 6");
        exec("COMMIT");
    }
    if (have < 7) {
        exec("BEGIN");
        // Wrong tries of a verification code; enough of them void it.
        exec("ALTER TABLE codes ADD COLUMN tries INTEGER NOT NULL DEFAULT 0");
        // An order is paid only when the platform's notification says so.
        exec("ALTER TABLE orders ADD COLUMN paid INTEGER NOT NULL DEFAULT 0");
        exec("PRAGMA user_version = 7");
        exec("COMMIT");
    }
    if (have < 8) {
        exec("BEGIN");
        // Whether the withdrawal password was set on a proof of who the user is. One stored
        // before the server asked is taken as set on nothing.
        exec("ALTER TABLE wallets ADD COLUMN password_proved INTEGER NOT NULL DEFAULT 0");
        exec("PRAGMA user_version = 8");
        exec("COMMIT");
    }
    if (have < 9) {
        exec("BEGIN");
        // This table's layout belongs to DemoHostApplications; here it is only tied to a version
        // number and a transaction.
        m_hostApplications.createTable();
        exec("PRAGMA user_version = 9");
        exec("COMMIT");
    }
}

// Creates the wallet on first use and does nothing when it exists, so callers may run it every
// time. It is const but does write, which lets wallet() open a wallet while reading it. A
// savepoint, unlike BEGIN, also works inside a transaction that is already open.
bool DemoStore::ensureWallet(qint64 user) const
{
    // A new wallet and the grant in its ledger come together or not at all.
    exec("SAVEPOINT wallet");
    Statement s(m_db, "INSERT OR IGNORE INTO wallets (user_id, balance) VALUES (?, ?)");
    s.bind(user).bind(demoGrant);
    bool done = s.run();
    // OR IGNORE succeeds without adding a row when the wallet exists, so the change count decides
    // whether the grant is entered. Without this test every call would add another 8000 to the
    // ledger.
    if (done && sqlite3_changes(m_db) > 0) {
        Statement grant(m_db,
                        "INSERT INTO ledger (user_id, title, wool, spending, created)"
                        " VALUES (?, ?, ?, 0, ?)");
        grant.bind(user).bind(QStringLiteral("新用户奖励")).bind(demoGrant).bind(now());
        done = grant.run();
    }
    if (!done)
        exec("ROLLBACK TO wallet");
    // ROLLBACK TO undoes the work but leaves the savepoint open, so the release is needed after
    // failure too. When no outer transaction is open, it is also what commits.
    exec("RELEASE wallet");
    return done;
}

// If no row can be read, the defaults are returned: the full demo grant and no password.
DemoStore::Wallet DemoStore::wallet(qint64 user) const
{
    ensureWallet(user);
    Wallet w;
    Statement s(m_db,
                "SELECT balance, password, verified_phone, identity_checked, password_proved"
                " FROM wallets WHERE user_id = ?");
    s.bind(user);
    if (!s.step())
        return w;
    w.balance = s.integer(0);
    w.hasPassword = !s.text(1).isEmpty();
    w.verifiedPhone = s.text(2);
    w.identityCheckedAt = s.integer(3);
    // A proof counts only together with a password, so the flag is never true for a wallet without
    // one.
    w.passwordProved = w.hasPassword && s.integer(4) != 0;
    return w;
}

// Stores a fresh salt and hash and resets identity_checked to 0, so one identity proof serves for
// one password change. The caller decides what counts as proved; it is only recorded here.
// ensureWallet() has to come first, since an UPDATE that matches no row still succeeds.
bool DemoStore::setWithdrawPassword(qint64 user, const QString &password, bool proved)
{
    if (!ensureWallet(user))
        return false;
    const QByteArray salt = newSalt();
    Statement s(m_db,
                "UPDATE wallets SET salt = ?, password = ?, identity_checked = 0,"
                " password_proved = ? WHERE user_id = ?");
    s.bind(QString::fromLatin1(salt)).bind(hashPassword(password, salt));
    s.bind(proved ? 1 : 0).bind(user);
    return s.run();
}

bool DemoStore::checkWithdrawPassword(qint64 user, const QString &password) const
{
    Statement s(m_db, "SELECT salt, password FROM wallets WHERE user_id = ?");
    s.bind(user);
    // A wallet starts without a password, and then every attempt is refused.
    if (!s.step() || s.text(1).isEmpty())
        return false;
    return sameHash(hashPassword(password, s.text(0).toLatin1()), s.text(1));
}

bool DemoStore::setVerifiedPhone(qint64 user, const QString &phone)
{
    if (!ensureWallet(user))
        return false;
    Statement s(m_db, "UPDATE wallets SET verified_phone = ? WHERE user_id = ?");
    s.bind(phone).bind(user);
    return s.run();
}

// Stores the current time, not a flag, so the reader of identityCheckedAt can judge how old the
// proof is. The next setWithdrawPassword() clears it.
bool DemoStore::setIdentityChecked(qint64 user)
{
    if (!ensureWallet(user))
        return false;
    Statement s(m_db, "UPDATE wallets SET identity_checked = ? WHERE user_id = ?");
    s.bind(now()).bind(user);
    return s.run();
}

bool DemoStore::bindAccount(qint64 user, const PayeeAccount &account)
{
    Statement s(m_db,
                "INSERT OR IGNORE INTO payee_accounts (user_id, zhifubao, name, phone,"
                " created) VALUES (?, ?, ?, ?, ?)");
    s.bind(user).bind(account.zhifubao).bind(account.name).bind(account.phone).bind(now());
    // A duplicate is skipped by OR IGNORE and still counts as a successful run; only the change
    // count tells it from a new binding.
    return s.run() && sqlite3_changes(m_db) > 0;
}

QList<DemoStore::PayeeAccount> DemoStore::accounts(qint64 user) const
{
    QList<PayeeAccount> out;
    Statement s(m_db,
                "SELECT zhifubao, name, phone FROM payee_accounts WHERE user_id = ?"
                " ORDER BY id");
    s.bind(user);
    while (s.step())
        out.append({s.text(0), s.text(1), s.text(2)});
    return out;
}

// Takes the amount from the balance, records the withdrawal and writes the ledger line, or does
// none of them. The wallet is created before the transaction begins, so a new user can withdraw
// from the grant at once.
bool DemoStore::withdraw(qint64 user, qint64 wool, const QString &zhifubao, const QString &name)
{
    // A negative amount would raise the balance and pass the balance test below, so it is refused
    // here along with zero.
    if (wool <= 0 || !ensureWallet(user))
        return false;
    // IMMEDIATE takes the write lock at the start, so no other connection can write between the
    // balance check and the records.
    exec("BEGIN IMMEDIATE");
    // Check and subtraction are one statement, so the balance cannot fall below zero. From 8000,
    // taking 3000 leaves 5000; asking for 6000 next matches no row, the change count is 0 and the
    // withdrawal is rolled back.
    Statement lower(m_db,
                    "UPDATE wallets SET balance = balance - ? WHERE user_id = ?"
                    " AND balance >= ?");
    lower.bind(wool).bind(user).bind(wool);
    if (!lower.run() || sqlite3_changes(m_db) != 1) {
        exec("ROLLBACK");
        return false;
    }
    Statement record(m_db,
                     "INSERT INTO withdrawals (user_id, wool, zhifubao, name, created)"
                     " VALUES (?, ?, ?, ?, ?)");
    // Both records carry the same time, so the ledger line and the withdrawal agree.
    const qint64 created = now();
    record.bind(user).bind(wool).bind(zhifubao).bind(name).bind(created);
    if (!record.run()) {
        exec("ROLLBACK");
        return false;
    }
    Statement spent(m_db,
                    "INSERT INTO ledger (user_id, title, wool, spending, created)"
                    " VALUES (?, ?, ?, 1, ?)");
    spent.bind(user).bind(QStringLiteral("提现")).bind(wool).bind(created);
    if (!spent.run()) {
        exec("ROLLBACK");
        return false;
    }
    return exec("COMMIT");
}

QList<DemoStore::LedgerEntry> DemoStore::ledger(qint64 user) const
{
    QList<LedgerEntry> out;
    // The id settles ties: if a wallet is opened and drawn from in the same second, the withdrawal
    // has the higher id and stands above the grant.
    Statement s(m_db,
                "SELECT title, wool, spending, created FROM ledger WHERE user_id = ?"
                " ORDER BY created DESC, id DESC");
    s.bind(user);
    while (s.step())
        out.append({s.text(0), s.integer(1), s.integer(2) != 0, s.integer(3)});
    return out;
}

QList<DemoStore::Withdrawal> DemoStore::withdrawals(qint64 user) const
{
    QList<Withdrawal> out;
    Statement s(m_db,
                "SELECT wool, zhifubao, name, created FROM withdrawals WHERE user_id = ?"
                " ORDER BY created DESC, id DESC");
    s.bind(user);
    while (s.step())
        out.append({s.integer(0), s.text(1), s.text(2), s.integer(3)});
    return out;
}

int DemoStore::withdrawalCount(qint64 user) const
{
    Statement s(m_db, "SELECT COUNT(*) FROM withdrawals WHERE user_id = ?");
    s.bind(user);
    return s.step() ? int(s.integer(0)) : 0;
}

std::optional<DemoStore::User> DemoStore::user(qint64 id) const
{
    Statement s(m_db, "SELECT id, phone, nickname, label, headportrait FROM users WHERE id = ?");
    s.bind(id);
    if (!s.step())
        return std::nullopt;
    return userFrom(s);
}

std::optional<DemoStore::User> DemoStore::userByPhone(const QString &phone) const
{
    Statement s(m_db, "SELECT id, phone, nickname, label, headportrait FROM users WHERE phone = ?");
    s.bind(phone);
    if (!s.step())
        return std::nullopt;
    return userFrom(s);
}

// The unique index on platform and openid means at most one user can match.
std::optional<DemoStore::User> DemoStore::userByPlatform(const QString &platform,
                                                         const QString &openid) const
{
    Statement s(m_db,
                "SELECT id, phone, nickname, label, headportrait FROM users"
                " WHERE platform = ? AND openid = ?");
    s.bind(platform).bind(openid);
    if (!s.step())
        return std::nullopt;
    return userFrom(s);
}

// A phone already taken violates the UNIQUE constraint, the insert fails and 0 is returned;
// AUTOINCREMENT ids start at 1, so 0 is never a real user.
qint64 DemoStore::createUser(const QString &phone, const QString &password, const QString &nickname,
                             const QString &headportrait)
{
    const QByteArray salt = newSalt();
    Statement s(m_db,
                "INSERT INTO users (phone, salt, password, nickname, headportrait, created)"
                " VALUES (?, ?, ?, ?, ?, ?)");
    s.bind(phone).bind(QString::fromLatin1(salt)).bind(hashPassword(password, salt));
    s.bind(nickname).bind(headportrait).bind(now());
    return s.run() ? sqlite3_last_insert_rowid(m_db) : 0;
}

// Leaves phone, salt and password NULL, so such a user is not found by phone and checkPassword()
// refuses. A second user with the same platform and openid is rejected by the index and gives 0.
qint64 DemoStore::createPlatformUser(const QString &platform, const QString &openid,
                                     const QString &nickname, const QString &headportrait)
{
    Statement s(m_db,
                "INSERT INTO users (platform, openid, nickname, headportrait, created)"
                " VALUES (?, ?, ?, ?, ?)");
    s.bind(platform).bind(openid).bind(nickname).bind(headportrait).bind(now());
    return s.run() ? sqlite3_last_insert_rowid(m_db) : 0;
}

bool DemoStore::checkPassword(const QString &phone, const QString &password) const
{
    Statement s(m_db, "SELECT salt, password FROM users WHERE phone = ?");
    s.bind(phone);
    if (!s.step())
        return false;
    return sameHash(hashPassword(password, s.text(0).toLatin1()), s.text(1));
}

// Uses a new salt each time, so setting the same password again stores a different hash. An
// unknown id changes no row and returns false.
bool DemoStore::setPassword(qint64 id, const QString &password)
{
    const QByteArray salt = newSalt();
    Statement s(m_db, "UPDATE users SET salt = ?, password = ? WHERE id = ?");
    s.bind(QString::fromLatin1(salt)).bind(hashPassword(password, salt)).bind(id);
    return s.run() && sqlite3_changes(m_db) == 1;
}

bool DemoStore::updateUser(qint64 id, const QString &field, const QString &value)
{
    // A column name cannot be bound as a parameter, so each permitted field has its own fixed
    // statement and any other name is refused before SQL is involved.
    const char *sql = nullptr;
    if (field == QLatin1String("nickname"))
        sql = "UPDATE users SET nickname = ? WHERE id = ?";
    else if (field == QLatin1String("label"))
        sql = "UPDATE users SET label = ? WHERE id = ?";
    else if (field == QLatin1String("headportrait"))
        sql = "UPDATE users SET headportrait = ? WHERE id = ?";
    if (!sql)
        return false;
    Statement s(m_db, sql);
    s.bind(value).bind(id);
    // SQLite counts matched rows even when the value stays the same, so saving an unchanged
    // nickname still returns true; false means an unknown id or a failed write.
    return s.run() && sqlite3_changes(m_db) == 1;
}

// REPLACE removes the old row and inserts a new one, so the earlier code stops working and tries
// goes back to its default of 0.
void DemoStore::saveCode(const QString &phone, const QString &purpose, const QString &code)
{
    Statement s(m_db,
                "INSERT OR REPLACE INTO codes (phone, purpose, code, created) VALUES (?, ?, ?, ?)");
    s.bind(phone).bind(purpose).bind(code).bind(now());
    s.run();
}

// Checks the code before its age, so a wrong guess at an expired code still counts as a try. Only
// a match within the lifetime deletes the row and returns true.
bool DemoStore::takeCode(const QString &phone, const QString &purpose, const QString &code)
{
    Statement s(m_db, "SELECT code, created, tries FROM codes WHERE phone = ? AND purpose = ?");
    s.bind(phone).bind(purpose);
    if (!s.step())
        return false;
    if (code.isEmpty() || !sameHash(s.text(0), code)) {
        // Each wrong try counts; the last allowed one voids the code, so a code cannot be
        // guessed by trying them all.
        if (s.integer(2) + 1 >= maxCodeTries) {
            Statement del(m_db, "DELETE FROM codes WHERE phone = ? AND purpose = ?");
            del.bind(phone).bind(purpose);
            del.run();
        } else {
            Statement up(m_db,
                         "UPDATE codes SET tries = tries + 1 WHERE phone = ? AND purpose = ?");
            up.bind(phone).bind(purpose);
            up.run();
        }
        return false;
    }
    // A code is still good at exactly 1800 seconds and refused from 1801. The expired row stays
    // until dropExpiredCodes() or a new code removes it.
    if (now() - s.integer(1) > codeLifeSecs)
        return false;
    Statement del(m_db, "DELETE FROM codes WHERE phone = ? AND purpose = ?");
    del.bind(phone).bind(purpose);
    del.run();
    return true;
}

void DemoStore::dropExpiredCodes()
{
    Statement s(m_db, "DELETE FROM codes WHERE created < ?");
    // The same limit as in takeCode(): a code aged exactly codeLifeSecs is kept.
    s.bind(now() - codeLifeSecs);
    s.run();
}

bool DemoStore::like(qint64 user, int video)
{
    Statement s(m_db, "INSERT OR IGNORE INTO likes (user_id, video, created) VALUES (?, ?, ?)");
    s.bind(user).bind(video).bind(now());
    // A like that was already there adds no row.
    return s.run() && sqlite3_changes(m_db) > 0;
}

bool DemoStore::isLiked(qint64 user, int video) const
{
    Statement s(m_db, "SELECT 1 FROM likes WHERE user_id = ? AND video = ?");
    s.bind(user).bind(video);
    return s.step();
}

int DemoStore::likeCount(int video) const
{
    Statement s(m_db, "SELECT COUNT(*) FROM likes WHERE video = ?");
    s.bind(video);
    return s.step() ? int(s.integer(0)) : 0;
}

// Unlike like(), this returns true when the video was collected already; the first row and its
// time are kept, so collecting again does not move it up the list.
bool DemoStore::collect(qint64 user, int video)
{
    Statement s(m_db,
                "INSERT OR IGNORE INTO collections (user_id, video, created) VALUES (?, ?, ?)");
    s.bind(user).bind(video).bind(now());
    return s.run();
}

// Also true when there was nothing to remove; false only means that the statement failed.
bool DemoStore::uncollect(qint64 user, int video)
{
    Statement s(m_db, "DELETE FROM collections WHERE user_id = ? AND video = ?");
    s.bind(user).bind(video);
    return s.run();
}

bool DemoStore::isCollected(qint64 user, int video) const
{
    Statement s(m_db, "SELECT 1 FROM collections WHERE user_id = ? AND video = ?");
    s.bind(user).bind(video);
    return s.step();
}

int DemoStore::collectionCount(int video) const
{
    Statement s(m_db, "SELECT COUNT(*) FROM collections WHERE video = ?");
    s.bind(video);
    return s.step() ? int(s.integer(0)) : 0;
}

QList<DemoStore::Collected> DemoStore::collections(qint64 user) const
{
    // Within one second the rowid decides, the later insert coming first.
    Statement s(m_db,
                "SELECT video, created FROM collections WHERE user_id = ?"
                " ORDER BY created DESC, rowid DESC");
    s.bind(user);
    QList<Collected> list;
    while (s.step())
        list.append({int(s.integer(0)), QDateTime::fromSecsSinceEpoch(s.integer(1))});
    return list;
}

// The id and time in the given comment are ignored: the database assigns the id and the clock here
// gives the time. Returns the new id, or 0 on failure.
qint64 DemoStore::addComment(const Comment &c)
{
    Statement s(m_db,
                "INSERT INTO comments (video, user_id, cname, headportrait, type, content,"
                " voice, voice_time, created, return_id, return_user_id)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(c.video).bind(c.user).bind(c.cname).bind(c.headportrait).bind(c.type);
    s.bind(c.content).bind(c.voice).bind(c.voiceSeconds).bind(now());
    s.bind(c.returnId).bind(c.returnUserId);
    return s.run() ? sqlite3_last_insert_rowid(m_db) : 0;
}

QList<DemoStore::Comment> DemoStore::comments(int video) const
{
    Statement s(m_db,
                "SELECT id, video, user_id, cname, headportrait, type, content, voice,"
                " voice_time, created, return_id, return_user_id FROM comments WHERE video = ? "
                "ORDER BY id");
    s.bind(video);
    QList<Comment> list;
    while (s.step()) {
        // Filled by position, so the selected columns must keep the order of the fields in
        // Comment; a new field has to be added to both, and to commentsBy().
        list.append({s.integer(0), int(s.integer(1)), s.integer(2), s.text(3), s.text(4),
                     int(s.integer(5)), s.text(6), s.text(7), int(s.integer(8)),
                     QDateTime::fromSecsSinceEpoch(s.integer(9)), s.text(10), s.text(11)});
    }
    return list;
}

int DemoStore::commentCount(int video) const
{
    Statement s(m_db, "SELECT COUNT(*) FROM comments WHERE video = ?");
    s.bind(video);
    return s.step() ? int(s.integer(0)) : 0;
}

QList<DemoStore::Comment> DemoStore::commentsBy(qint64 user) const
{
    Statement s(m_db,
                "SELECT id, video, user_id, cname, headportrait, type, content, voice,"
                " voice_time, created, return_id, return_user_id FROM comments WHERE user_id = ? "
                "ORDER BY id DESC");
    s.bind(user);
    QList<Comment> list;
    while (s.step()) {
        list.append({s.integer(0), int(s.integer(1)), s.integer(2), s.text(3), s.text(4),
                     int(s.integer(5)), s.text(6), s.text(7), int(s.integer(8)),
                     QDateTime::fromSecsSinceEpoch(s.integer(9)), s.text(10), s.text(11)});
    }
    return list;
}

// The author is part of the condition, so someone else's comment looks the same as one that does
// not exist: no row is deleted and false is returned.
bool DemoStore::deleteComment(qint64 user, qint64 id)
{
    Statement s(m_db, "DELETE FROM comments WHERE id = ? AND user_id = ?");
    s.bind(id).bind(user);
    return s.run() && sqlite3_changes(m_db) > 0;
}

bool DemoStore::addFeedback(qint64 user, const QString &content)
{
    Statement s(m_db, "INSERT INTO feedback (user_id, content, created) VALUES (?, ?, ?)");
    s.bind(user).bind(content).bind(now());
    return s.run();
}

// Any id or paid value in the given order is ignored; the row starts unpaid through the column
// default, and only settleOrder() changes that.
qint64 DemoStore::addOrder(const PayOrder &o)
{
    Statement s(m_db,
                "INSERT INTO orders (user_id, way, describe, rmb, type_style, activity_id,"
                " telphone, created) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(o.user)
        .bind(o.way)
        .bind(o.describe)
        .bind(o.rmb)
        .bind(o.typeStyle)
        .bind(o.activityId)
        .bind(o.telphone)
        .bind(now());
    return s.run() ? sqlite3_last_insert_rowid(m_db) : 0;
}

std::optional<DemoStore::PayOrder> DemoStore::order(qint64 id) const
{
    Statement s(m_db,
                "SELECT user_id, way, describe, rmb, type_style, activity_id, telphone, paid"
                " FROM orders WHERE id = ?");
    s.bind(id);
    if (!s.step())
        return std::nullopt;
    PayOrder o;
    o.id = id;
    o.user = s.integer(0);
    o.way = s.text(1);
    o.describe = s.text(2);
    o.rmb = s.integer(3);
    o.typeStyle = s.text(4);
    o.activityId = s.text(5);
    o.telphone = s.text(6);
    o.paid = s.integer(7) != 0;
    return o;
}

// Can be called again for the same order: a repeated notification finds it paid and returns false
// without booking a second time.
bool DemoStore::settleOrder(qint64 id)
{
    const std::optional<PayOrder> o = order(id);
    if (!o || o->paid)
        return false;
    exec("BEGIN");
    // The order was read before the transaction, so the paid = 0 condition repeats the test at the
    // moment of writing. If another connection settled it in between, no row changes and the call
    // ends here.
    Statement s(m_db, "UPDATE orders SET paid = 1 WHERE id = ? AND paid = 0");
    s.bind(id);
    if (!s.run() || sqlite3_changes(m_db) != 1) {
        exec("ROLLBACK");
        return false;
    }
    // Other kinds of order, and activity orders without an activity id, are only marked paid.
    if (o->typeStyle == QLatin1String("activity") && !o->activityId.isEmpty()) {
        Statement b(
            m_db,
            "INSERT OR REPLACE INTO bookings (user_id, activity_id, created) VALUES (?, ?, ?)");
        b.bind(o->user).bind(o->activityId).bind(now());
        // A failed booking also undoes the paid mark, so the order stays unpaid and can be settled
        // later.
        if (!b.run()) {
            exec("ROLLBACK");
            return false;
        }
    }
    exec("COMMIT");
    return true;
}

// Enrolling again succeeds and keeps the first enrolment's time.
bool DemoStore::enrol(qint64 user, int course)
{
    Statement s(m_db,
                "INSERT OR IGNORE INTO enrolments (user_id, course, created) VALUES (?, ?, ?)");
    s.bind(user).bind(course).bind(now());
    return s.run();
}

bool DemoStore::unenrol(qint64 user, int course)
{
    Statement s(m_db, "DELETE FROM enrolments WHERE user_id = ? AND course = ?");
    s.bind(user).bind(course);
    return s.run();
}

bool DemoStore::isEnrolled(qint64 user, int course) const
{
    Statement s(m_db, "SELECT 1 FROM enrolments WHERE user_id = ? AND course = ?");
    s.bind(user).bind(course);
    return s.step();
}

// Booking again replaces the row with a new time, so the activity moves to the top of
// bookedActivities() and is still listed once.
bool DemoStore::book(qint64 user, const QString &activityId)
{
    Statement s(m_db,
                "INSERT OR REPLACE INTO bookings (user_id, activity_id, created) VALUES (?, ?, ?)");
    s.bind(user).bind(activityId).bind(now());
    return s.run();
}

QStringList DemoStore::bookedActivities(qint64 user) const
{
    Statement s(m_db,
                "SELECT activity_id FROM bookings WHERE user_id = ? ORDER BY created DESC,"
                " rowid DESC");
    s.bind(user);
    QStringList list;
    while (s.step())
        list.append(s.text(0));
    return list;
}

// The key is user and token together: the same token again refreshes its imei and time, while a
// different token is added beside the user's earlier ones.
bool DemoStore::saveToken(qint64 user, const QString &token, const QString &imei)
{
    Statement s(
        m_db, "INSERT OR REPLACE INTO tokens (user_id, token, imei, created) VALUES (?, ?, ?, ?)");
    s.bind(user).bind(token).bind(imei).bind(now());
    return s.run();
}

// Returns -1 for a table not in the list or a count that cannot be read, which keeps both apart
// from an empty table's 0.
int DemoStore::rowCount(const QString &table) const
{
    // A table name cannot be bound and has to be pasted into the SQL, so only names from this
    // fixed list get that far. A table added by a later migration has to be listed here before it
    // can be counted.
    static const QStringList known = {"users",    "codes",  "likes",  "collections", "comments",
                                      "feedback", "tokens", "orders", "bookings"};
    if (!known.contains(table))
        return -1;
    Statement s(m_db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table).toUtf8().constData());
    return s.step() ? int(s.integer(0)) : -1;
}

} // namespace demo
