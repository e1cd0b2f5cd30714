// Stored records: the property lists of the download managers (records, the size list, the
// finished list) as whatever bytes lie on disk, and what is written back from them.
#include "FuzzSupport.h"

#include "common/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QVariant root = PropertyList::fromXml(bytes);
    if (!root.isValid())
        return 0;
    // What was read is written again, and what is written reads back to the same list.
    const QByteArray written = PropertyList::toXml(root);
    fuzz::check(!written.isEmpty(), "a list that was read can be written");
    const QVariant again = PropertyList::fromXml(written);
    fuzz::check(again.isValid(), "a written list reads back");
    fuzz::check(PropertyList::toXml(again) == written, "a written list reads back the same");
    root.toMap();
    root.toList();
    return 0;
}
