#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// A small object store over one SQLite file: one table per model class, every column TEXT,
// rows passed as column -> value maps. Conditions are query text with "?" placeholders and
// a list of values bound to them, so no value ever becomes part of the query text.
// Failures never raise: a store that cannot be opened, a corrupt or a locked file give
// failed writes and empty results.
class ObjectStore
{
public:
    // A condition or a set clause: text with "?" placeholders (a "%@", quoted or not, is
    // read as one) and the values for them, in order.
    struct Clause
    {
        Clause() = default;
        Clause(const char *text);
        Clause(const QString &text, const QVariantList &values = {});
        // "a = ? AND b = ?" for the given columns and values (column names from code).
        static Clause equals(const QVariantMap &columns);
        bool isEmpty() const { return text.trimmed().isEmpty(); }

        QString text;
        QVariantList values;
    };

    // What the store needs to know about a model's table.
    struct Table
    {
        QString name;
        QString primaryKey; // empty: every save adds a row
        QStringList columns;
    };

    // A value its maker wrote as UTF-8 (a JSON writer's text): bound as it stands, without
    // the check that other bytes get before they are stored as text.
    struct Utf8Text
    {
        QByteArray bytes;
    };

    explicit ObjectStore(const QString &path);
    ~ObjectStore();
    ObjectStore(const ObjectStore &) = delete;
    ObjectStore &operator=(const ObjectStore &) = delete;

    QString path() const;
    // Closes the file; the next operation opens it again.
    void close();

    // Inserts the row; a row with the same primary key is replaced.
    bool insertRow(const Table &table, const QVariantMap &row);
    bool deleteRows(const Table &table, const Clause &where);
    // At most `count` rows (none for count <= 0 means no limit), skipping `offset`.
    // `orderBy` is a list of column names, each optionally followed by asc or desc.
    QList<QVariantMap> selectRows(const Table &table, const Clause &where, const QString &orderBy,
                                  int offset, int count);
    bool updateRows(const Table &table, const Clause &set, const Clause &where);
    // Makes `row` the table's only row: every row deleted and the new one inserted in one
    // transaction, so a failure or a crash half way leaves the old rows as they were.
    bool replaceAll(const Table &table, const QVariantMap &row);

    // Whether `path` is the file of a store that is open now, or a folder holding one:
    // removing it would take the data from under the open store.
    static bool holdsOpenStore(const QString &path);

private:
    bool open();
    bool ensureTable(const Table &table);
    bool exec(const QString &sql);
    sqlite3_stmt *prepare(const QString &sql);
    bool bind(sqlite3_stmt *stmt, const QVariantList &values);
    bool run(const Table &table, const QString &sql, const QVariantList &values);
    bool step(const QString &sql, const QVariantList &values);
    static QString insertSql(const Table &table);
    static QVariantList rowValues(const Table &table, const QVariantMap &row);

    mutable QMutex m_mutex;
    QString m_path;
    sqlite3 *m_db = nullptr;
    // The open file as registered among the open stores.
    QString m_openFile;
    QSet<QString> m_readyTables;
    QHash<QString, sqlite3_stmt *> m_statements;
    // replaceAll's delete and insert statements by table name.
    QHash<QString, std::pair<QString, QString>> m_replaceSql;
};
