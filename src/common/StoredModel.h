#pragma once

#include "DBModel.h"
#include "ObjectStore.h"

#include <QList>
#include <optional>

// The store operations of a stored model class M. M derives from StoredModel<M> and gives:
//   static QString getTableName();   the table, named after the class
//   static QString getPrimaryKey();  a column, or the empty text when every save adds a row
//   static QStringList columnNames();
//   QVariantMap toRow() const;        column -> value
//   void fromRow(const QVariantMap &row);
// and may hide store() to live elsewhere than the shared store of DBModel.
template<class M> class StoredModel
{
public:
    using Clause = ObjectStore::Clause;

    static ObjectStore &store() { return DBModel::share(); }

    // Inserts the object; a row with the same primary key is replaced.
    bool saveToDB() const { return M::store().insertRow(table(), self().toRow()); }

    static bool deleteWithWhere(const Clause &where = {})
    {
        return M::store().deleteRows(table(), where);
    }

    static QList<M> searchWithWhere(const Clause &where, const QString &orderBy, int offset,
                                    int count)
    {
        QList<M> models;
        const QList<QVariantMap> rows
            = M::store().selectRows(table(), where, orderBy, offset, count);
        models.reserve(rows.size());
        for (const QVariantMap &row : rows) {
            M model;
            model.fromRow(row);
            models.append(model);
        }
        return models;
    }

    static std::optional<M> searchSingleWithWhere(const Clause &where = {},
                                                  const QString &orderBy = {})
    {
        const QList<M> found = searchWithWhere(where, orderBy, 0, 1);
        if (found.isEmpty())
            return std::nullopt;
        return found.first();
    }

    static bool updateToDBWithSet(const Clause &set, const Clause &where = {})
    {
        return M::store().updateRows(table(), set, where);
    }

    static const ObjectStore::Table &table()
    {
        static const ObjectStore::Table t {M::getTableName(), M::getPrimaryKey(), M::columnNames()};
        return t;
    }

private:
    const M &self() const { return static_cast<const M &>(*this); }
};
