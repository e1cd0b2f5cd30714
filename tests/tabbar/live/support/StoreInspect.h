#pragma once

#include "platform/core/Paths.h"

#include <QString>
#include <QStringList>
#include <sqlite3.h>

// The object store file as SQLite sees it, read beside the application's own handle.
namespace storeinspect {

struct TableInfo
{
    QStringList columns;
    QString primaryKey;
};

inline TableInfo tableInfo(const QString &table)
{
    TableInfo info;
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray path = (platform::Paths::documents() + "/velmora.db").toUtf8();
    const QByteArray sql = QString("PRAGMA table_info(\"%1\")").arg(table).toUtf8();
    if (sqlite3_open(path.constData(), &db) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString name
                = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
            info.columns << name;
            // Column 5 is the one-based place in the primary key, 0 outside it; in a compound key
            // the last declared member stays.
            if (sqlite3_column_int(stmt, 5) > 0)
                info.primaryKey = name;
        }
    }
    // The statement goes before the connection, which sqlite3_close won't close while one is
    // pending.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return info;
}

} // namespace storeinspect
