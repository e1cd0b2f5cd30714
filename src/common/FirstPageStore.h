#pragma once

#include <QByteArray>
#include <QVariantList>
#include <optional>

// The home feed's first page in the object store: one `IndexModel` row that a new first
// page replaces, read back when the server cannot give page 1.
class FeedPageStore
{
public:
    // Stores `list` as the one stored page, in place of whatever was stored.
    static void save(const QVariantList &list);
    // The stored page, or nothing when none is stored.
    static std::optional<QVariantList> load();

    // Compact JSON text of a list of video dictionaries, as the model's column keeps it.
    // Written directly: Qt's variant-to-JSON conversion costs several times the parse.
    static QByteArray jsonText(const QVariantList &list);
};
