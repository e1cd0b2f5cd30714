#pragma once

#include "ObjectStore.h"

#include <QByteArray>
#include <QVariantList>
#include <optional>

// A list's first page in the object store: the JSON text of its rows in one column of the
// one row of a model's table, which a new first page replaces. It is read back when the
// server cannot give page 1. The home feed keeps its page in `IndexModel`; a list with a
// model of its own (one text column) keeps it there the same way.
class FirstPageStore
{
public:
    // The page kept in `column` of `table`; the store is asked for at each use, so a store
    // opened anew (another home) is the one written.
    // `kindKey`, when given, is a key every row of this list carries ("video" for the feed's
    // videos, "style_id" for the home tab's picks): a row that lacks it is neither stored
    // nor read back, and a stored page with rows but none that carry it was stored by
    // another list sharing the table and is not taken.
    FirstPageStore(ObjectStore &(*store)(), ObjectStore::Table table, QString column,
                   QString kindKey = {});
    // The page kept in the first column of the stored model M's table.
    template<class M> static FirstPageStore of()
    {
        return FirstPageStore(&M::store, M::table(), M::columnNames().constFirst());
    }
    // The one `IndexModel` row, shared by the home feed (rows of kind "video") and the home
    // tab's picks (rows of kind "style_id"); each list takes it only when the rows are its own.
    static FirstPageStore indexModel(const QString &kindKey = {});

    // Stores `list` (its rows of this list's kind) as the one stored page, in place of whatever was
    // stored, in one transaction: a failure or a crash half way keeps the old page.
    bool save(const QVariantList &list) const;
    // The stored page (its rows of this list's kind), or nothing when none is stored or what
    // is stored is not a list of this list's rows (corrupt text, another container, the
    // other list's rows).
    std::optional<QVariantList> load() const;

    // Compact JSON text of a list of row dictionaries, as the model's column keeps it.
    // Written directly: Qt's variant-to-JSON conversion costs several times the parse.
    static QByteArray jsonText(const QVariantList &list);

private:
    QVariantList ownRows(const QVariantList &list) const;

    ObjectStore &(*m_store)();
    ObjectStore::Table m_table;
    QString m_column;
    QString m_kindKey;
};
