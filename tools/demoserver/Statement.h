/*
 * Wraps one SQLite statement for a single pass: the constructor compiles it, chained bind() calls
 * fill its parameters, then either step() walks the rows that integer() and text() read, or run()
 * executes one that yields none.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

namespace demo {

// A prepared statement of the demo store that binds its values in order and finalises itself.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (db && sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_stmt != nullptr; }
    Statement &bind(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLite numbers parameters from 1, hence the increment first; SQLITE_TRANSIENT makes it
        // copy the bytes, which die with `utf8` on return.
        sqlite3_bind_text(m_stmt, ++m_index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &bind(qint64 value)
    {
        sqlite3_bind_int64(m_stmt, ++m_index, value);
        return *this;
    }
    Statement &bind(int value) { return bind(qint64(value)); }
    // False means the rows have ended or the step failed, without telling which.
    bool step() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }
    bool run() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_DONE; }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    QString text(int column) const
    {
        // Fetched before the byte count, so that the count is of the UTF-8 form; an SQL NULL gives
        // a null QString, an empty text an empty one.
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, column)) : QString();
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_index = 0;
};

} // namespace demo
