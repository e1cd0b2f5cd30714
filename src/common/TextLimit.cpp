/*
 * Cuts a text at a count of UTF-16 units, stepping back one unit rather than splitting a surrogate
 * pair.
 */
#include "TextLimit.h"

namespace TextLimit {

QString cut(const QString &text, int limit)
{
    if (limit < 0)
        limit = 0;
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    // Reading at(end) stays in range because the text is longer than limit here.
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}

} // namespace TextLimit
