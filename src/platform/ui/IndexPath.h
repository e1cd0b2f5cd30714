#pragma once

#include <QHashFunctions>
#include <QMetaType>

namespace platform {

// A row of a table: its section and its row within the section.
struct IndexPath
{
    int section = 0;
    int row = 0;

    static IndexPath forRow(int row, int section = 0) { return {section, row}; }
    bool isValid() const { return section >= 0 && row >= 0; }
    friend bool operator==(const IndexPath &a, const IndexPath &b) = default;
    friend auto operator<=>(const IndexPath &a, const IndexPath &b) = default;
};

inline size_t qHash(const IndexPath &path, size_t seed = 0)
{
    return qHashMulti(seed, path.section, path.row);
}

} // namespace platform

Q_DECLARE_METATYPE(platform::IndexPath)
