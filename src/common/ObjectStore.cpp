/*
 * Builds SQL from table descriptions and clauses and runs it on one lazily opened SQLite
 * connection. A public operation takes the object's mutex, opens the file if needed, brings the
 * table up to date, then prepares, binds and steps a cached statement. The private helpers that
 * touch the connection rely on that mutex being held already and do not take it themselves.
 * Closing drops the statements and the list of ready tables, so the next operation sets both up
 * again. A separate process-wide registry counts the open stores of each file; its lock is taken
 * inside the object's mutex, never the other way round.
 */
#include "ObjectStore.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace {

// The files of the stores open in this process, by their resolved path. Never destroyed:
// a store kept until the process ends closes after every static is gone.
QMutex &openFilesMutex()
{
    static auto *mutex = new QMutex;
    return *mutex;
}

QHash<QString, int> &openFiles()
{
    static auto *files = new QHash<QString, int>;
    return *files;
}

// The canonical path exists only for an existing file, and resolves links so that two spellings of
// one file give one key. Otherwise the absolute path has to do.
QString resolved(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Waiting longer than this for another connection's lock would stall the screen.
constexpr int busyTimeoutMs = 100;
// Statements kept prepared; beyond this the cache starts afresh.
constexpr int maxCachedStatements = 64;

// Doubling inner quotes keeps the name a single identifier: a"b becomes "a""b".
QString quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Column names cannot be bound as values, so the order text goes into the query itself and must
// match this whole pattern. "localTime desc, id" passes; "lower(id)" fails on its parenthesis.
// Blank text passes and means no ordering.
bool validOrder(const QString &orderBy)
{
    static const QRegularExpression order(QRegularExpression::anchoredPattern(
        QStringLiteral("\\s*[A-Za-z_][A-Za-z0-9_]*(\\s+(?i:asc|desc))?\\s*"
                       "(,\\s*[A-Za-z_][A-Za-z0-9_]*(\\s+(?i:asc|desc))?\\s*)*")));
    return orderBy.trimmed().isEmpty() || order.match(orderBy).hasMatch();
}

QString whereSql(const ObjectStore::Clause &where)
{
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.text;
}

} // namespace

ObjectStore::Clause::Clause(const char *text)
    : Clause(QString::fromUtf8(text))
{ }

ObjectStore::Clause::Clause(const QString &clauseText, const QVariantList &clauseValues)
    : text(clauseText)
    , values(clauseValues)
{
    // Conditions written for formatting ("localTime=%@", "id='%@'") bind instead.
    text.replace(QLatin1String("'%@'"), QLatin1String("?"));
    text.replace(QLatin1String("\"%@\""), QLatin1String("?"));
    // The bare mark goes last: replaced first, it would turn '%@' into '?', which SQL reads as a
    // one-character string and not as a placeholder.
    text.replace(QLatin1String("%@"), QLatin1String("?"));
}

// Text and values are built in the same pass, so placeholder and value stay paired in the map's
// key order: {b: 2, a: 1} gives "a" = ? AND "b" = ? with the values 1, 2. An empty map gives an
// empty clause, which means no condition.
ObjectStore::Clause ObjectStore::Clause::equals(const QVariantMap &columns)
{
    QStringList parts;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        parts << quoted(it.key()) + QStringLiteral(" = ?");
        values << it.value();
    }
    return Clause(parts.join(QStringLiteral(" AND ")), values);
}

ObjectStore::ObjectStore(const QString &path)
    : m_path(path)
{ }

ObjectStore::~ObjectStore()
{
    close();
}

QString ObjectStore::path() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

void ObjectStore::close()
{
    // The mutex is not recursive, so this must not be called from a method that already holds it.
    QMutexLocker lock(&m_mutex);
    for (sqlite3_stmt *stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    m_statements.clear();
    // The file may be a different one at the next open, so its tables have to be checked again.
    m_readyTables.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        QMutexLocker files(&openFilesMutex());
        // Two stores on one file count 2; the first close leaves 1, and the entry goes only with
        // the last.
        if (--openFiles()[m_openFile] <= 0)
            openFiles().remove(m_openFile);
    }
    m_db = nullptr;
}

bool ObjectStore::holdsOpenStore(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString target = resolved(path);
    QMutexLocker files(&openFilesMutex());
    for (auto it = openFiles().cbegin(); it != openFiles().cend(); ++it) {
        // The added slash limits the prefix match to whole folder names: /data/a holds
        // /data/a/x.db but not /data/ab/x.db.
        if (it.key() == target || it.key().startsWith(target + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Does nothing when a connection exists. The caller holds m_mutex, which also serialises use of
// the connection, as it is opened without SQLite's own mutex.
bool ObjectStore::open()
{
    if (m_db)
        return true;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // Opened again at the next operation, once the folder may be writable.
        sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    // Resolved after opening, when the file normally exists and has a canonical path. The result
    // is kept so that close() takes down the same key that was counted here.
    m_openFile = resolved(m_path);
    {
        QMutexLocker files(&openFilesMutex());
        ++openFiles()[m_openFile];
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    // Write-ahead logging: a crash never leaves half a write, and readers do not wait for
    // writers. A file that is no database fails here already and is left as it is.
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return true;
}

bool ObjectStore::exec(const QString &sql)
{
    return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Returns a statement ready for binding, or null when the SQL does not compile. The cache owns it:
// callers reset it but must not finalize it, and must not use it after a later prepare(), which
// may empty the cache.
sqlite3_stmt *ObjectStore::prepare(const QString &sql)
{
    if (sqlite3_stmt *cached = m_statements.value(sql)) {
        // A cached statement still carries its last run and values; SQLite refuses new bindings
        // until it is reset.
        sqlite3_reset(cached);
        sqlite3_clear_bindings(cached);
        return cached;
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // SQL that is blank or only a comment compiles without error yet yields no statement, hence
    // the second test.
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK
        || !stmt) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // Emptying happens after the new statement compiled, so a faulty query costs no cached ones.
    // With 64 held, the 65th text finalizes them all and starts again at one.
    if (m_statements.size() >= maxCachedStatements) {
        for (sqlite3_stmt *old : std::as_const(m_statements))
            sqlite3_finalize(old);
        m_statements.clear();
    }
    m_statements.insert(sql, stmt);
    return stmt;
}

bool ObjectStore::bind(sqlite3_stmt *stmt, const QVariantList &values)
{
    // Every placeholder gets exactly one value; a mismatch is a caller's mistake and fails.
    if (sqlite3_bind_parameter_count(stmt) != values.size())
        return false;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        int rc = SQLITE_OK;
        if (v.metaType() == QMetaType::fromType<Utf8Text>()) {
            const QByteArray &bytes = static_cast<const Utf8Text *>(v.constData())->bytes;
            // SQLite numbers placeholders from 1, the list from 0. SQLITE_TRANSIENT makes SQLite
            // copy the bytes, so they need not outlive this call.
            if (sqlite3_bind_text(stmt, i + 1, bytes.constData(), int(bytes.size()),
                                  SQLITE_TRANSIENT)
                != SQLITE_OK)
                return false;
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(stmt, i + 1);
            break;
        // Bound as integers, which the TEXT columns turn into digits: true is stored as "1", where
        // the general way would store "true". An unsigned 64-bit value is not listed and goes
        // through toString, as it may not fit a signed one.
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            // Text already in UTF-8 is bound as it is, saving a round trip through UTF-16 of
            // the same bytes; other bytes go the general way and are stored as its text.
            const QByteArray &bytes = *static_cast<const QByteArray *>(v.constData());
            if (bytes.isNull()) {
                rc = sqlite3_bind_null(stmt, i + 1);
                break;
            }
            if (bytes.isValidUtf8()) {
                rc = sqlite3_bind_text(stmt, i + 1, bytes.constData(), int(bytes.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            [[fallthrough]];
        }
        default: {
            const QString s = v.toString();
            // A null string becomes NULL while an empty one stays empty text. Types that have no
            // string form also end here as NULL.
            if (s.isNull()) {
                rc = sqlite3_bind_null(stmt, i + 1);
            } else {
                const QByteArray utf8 = s.toUtf8();
                rc = sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()),
                                       SQLITE_TRANSIENT);
            }
            break;
        }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// Creates the table if needed and adds columns it lacks. For table t with columns a, b and key a
// it runs CREATE TABLE IF NOT EXISTS "t"("a" TEXT,"b" TEXT,PRIMARY KEY("a")).
bool ObjectStore::ensureTable(const Table &table)
{
    if (m_readyTables.contains(table.name))
        return true;
    QStringList defs;
    for (const QString &column : table.columns)
        defs << quoted(column) + QStringLiteral(" TEXT");
    if (!table.primaryKey.isEmpty())
        defs << QStringLiteral("PRIMARY KEY(") + quoted(table.primaryKey) + QLatin1Char(')');
    if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoted(table.name) + QLatin1Char('(')
              + defs.join(QLatin1Char(',')) + QLatin1Char(')')))
        return false;

    // A table written by an older version may lack columns; add them so that its rows stay.
    QSet<QString> existing;
    sqlite3_stmt *info = nullptr;
    const QByteArray pragma
        = (QStringLiteral("PRAGMA table_info(") + quoted(table.name) + QLatin1Char(')')).toUtf8();
    if (sqlite3_prepare_v2(m_db, pragma.constData(), -1, &info, nullptr) != SQLITE_OK) {
        sqlite3_finalize(info);
        return false;
    }
    // Column 1 of each table_info row is the column's name.
    while (sqlite3_step(info) == SQLITE_ROW)
        existing.insert(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1))));
    sqlite3_finalize(info);
    if (existing.isEmpty())
        return false;
    // Rows already there read NULL in an added column. Columns the table has beyond the listed
    // ones are left alone.
    for (const QString &column : table.columns) {
        if (!existing.contains(column)
            && !exec(QStringLiteral("ALTER TABLE ") + quoted(table.name)
                     + QStringLiteral(" ADD COLUMN ") + quoted(column) + QStringLiteral(" TEXT")))
            return false;
    }
    // Marked only after every step succeeded, so a failure is tried again at the next operation.
    m_readyTables.insert(table.name);
    return true;
}

bool ObjectStore::step(const QString &sql, const QVariantList &values)
{
    sqlite3_stmt *stmt = prepare(sql);
    if (!stmt)
        return false;
    // Success means the statement ran to its end; one that returns a row counts as failed.
    const bool ok = bind(stmt, values) && sqlite3_step(stmt) == SQLITE_DONE;
    // Without the reset a cached statement could stay active and hold its lock after the call.
    sqlite3_reset(stmt);
    return ok;
}

// The shared path of single-statement writes. It takes the mutex itself, so replaceAll, which
// holds it across several statements, calls step() instead.
bool ObjectStore::run(const Table &table, const QString &sql, const QVariantList &values)
{
    QMutexLocker lock(&m_mutex);
    if (!open() || !ensureTable(table))
        return false;
    return step(sql, values);
}

QString ObjectStore::insertSql(const Table &table)
{
    QStringList names;
    QStringList marks;
    for (const QString &column : table.columns) {
        names << quoted(column);
        marks << QStringLiteral("?");
    }
    // OR REPLACE needs a key to collide on, so tables without one use a plain insert.
    const QString verb = table.primaryKey.isEmpty() ? QStringLiteral("INSERT INTO ")
                                                    : QStringLiteral("INSERT OR REPLACE INTO ");
    return verb + quoted(table.name) + QLatin1Char('(') + names.join(QLatin1Char(','))
        + QStringLiteral(") VALUES(") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Values follow table.columns, the same order insertSql lists its names in. A column missing from
// the row gives an invalid variant, stored as NULL; keys that are no column are ignored.
QVariantList ObjectStore::rowValues(const Table &table, const QVariantMap &row)
{
    QVariantList values;
    values.reserve(table.columns.size());
    for (const QString &column : table.columns)
        values << row.value(column);
    return values;
}

bool ObjectStore::insertRow(const Table &table, const QVariantMap &row)
{
    return run(table, insertSql(table), rowValues(table, row));
}

bool ObjectStore::replaceAll(const Table &table, const QVariantMap &row)
{
    const QVariantList values = rowValues(table, row);
    QMutexLocker lock(&m_mutex);
    if (!open() || !ensureTable(table))
        return false;
    // A page is saved at every first load: its statements' texts are made once a table.
    auto sql = m_replaceSql.constFind(table.name);
    if (sql == m_replaceSql.cend())
        sql = m_replaceSql.insert(
            table.name, {QStringLiteral("DELETE FROM ") + quoted(table.name), insertSql(table)});
    const auto &[remove, insert] = *sql;
    // IMMEDIATE takes the write lock up front, so another writer fails us before anything
    // is deleted rather than between the two steps.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    // A failing step skips the rest, and a failed COMMIT also falls through to the rollback, which
    // ends the transaction so that the next BEGIN can work.
    if (step(remove, {}) && step(insert, values) && exec(QStringLiteral("COMMIT")))
        return true;
    exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool ObjectStore::deleteRows(const Table &table, const Clause &where)
{
    // An empty condition adds no WHERE and deletes every row.
    return run(table, QStringLiteral("DELETE FROM ") + quoted(table.name) + whereSql(where),
               where.values);
}

bool ObjectStore::updateRows(const Table &table, const Clause &set, const Clause &where)
{
    if (set.isEmpty())
        return false;
    // SET stands before WHERE in the text, so its values come first: set "a=?" with 1 and where
    // "b=?" with 2 binds 1, 2.
    return run(table,
               QStringLiteral("UPDATE ") + quoted(table.name) + QStringLiteral(" SET ") + set.text
                   + whereSql(where),
               set.values + where.values);
}

QList<QVariantMap> ObjectStore::selectRows(const Table &table, const Clause &where,
                                           const QString &orderBy, int offset, int count)
{
    QList<QVariantMap> rows;
    if (!validOrder(orderBy))
        return rows;
    QStringList names;
    for (const QString &column : table.columns)
        names << quoted(column);
    QString sql = QStringLiteral("SELECT ") + names.join(QLatin1Char(','))
        + QStringLiteral(" FROM ") + quoted(table.name) + whereSql(where);
    if (!orderBy.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    // Limit and offset are bound, not written in, so all pages of a query share one cached
    // statement.
    sql += QStringLiteral(" LIMIT ? OFFSET ?");

    QMutexLocker lock(&m_mutex);
    if (!open() || !ensureTable(table))
        return rows;
    sqlite3_stmt *stmt = prepare(sql);
    if (!stmt)
        return rows;
    QVariantList values = where.values;
    // These follow the condition's values, as their placeholders come last: one condition value v,
    // count 20 and offset 40 bind v, 20, 40. A limit of -1 means none to SQLite, and a negative
    // offset becomes 0.
    values << qint64(count > 0 ? count : -1) << qint64(qMax(offset, 0));
    if (bind(stmt, values)) {
        const int columns = sqlite3_column_count(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QVariantMap row;
            for (int c = 0; c < columns; ++c) {
                // Result columns come in the order the names were selected, so the index finds the
                // name.
                const QString name = table.columns.value(c);
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                    row.insert(name, QVariant());
                } else {
                    // Text is fetched before its length, because fetching may convert the value
                    // and the byte count must be that of the converted text. Passing the length
                    // keeps text beyond a zero byte.
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                    row.insert(name, QString::fromUtf8(text, sqlite3_column_bytes(stmt, c)));
                }
            }
            rows.append(row);
        }
        // A read that fails half way is treated as finding nothing.
        if (rc != SQLITE_DONE)
            rows.clear();
    }
    // Also reached after a failed bind or read; it ends the read so that the cached statement
    // holds no lock.
    sqlite3_reset(stmt);
    return rows;
}
