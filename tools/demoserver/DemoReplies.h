#pragma once

#include "network/wire/HttpResponse.h"
#include "network/wire/WireRequest.h"

#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <optional>

// The pieces that every area of the demo server builds its replies from.
namespace demo::replies {

using wire::HttpResponse;
using wire::WireRequest;

// Comments that users sent are numbered apart from the catalogue's own.
inline constexpr qint64 storedCommentBase = 1000000;

inline HttpResponse ok(int code, const QString &message, const QVariant &info = QVariantMap())
{
    return HttpResponse::envelope(code, message, info);
}

inline HttpResponse fail(int code, const QString &message)
{
    return HttpResponse::envelope(code, message);
}

// A text a call would store, what the error calls it and the most it may hold, in UTF-16
// code units as the application's screens count them.
struct BoundedText
{
    QString text;
    const char *what;
    int limit;
};

// The refusal `code` for the first of `texts` past its limit, naming it and its limit; none
// when all fit. Every text the server keeps is bounded, so that no one swells the store or
// the lists that show it to every user.
inline std::optional<HttpResponse> overLong(int code, std::initializer_list<BoundedText> texts)
{
    for (const BoundedText &t : texts) {
        if (t.text.size() > t.limit)
            return fail(
                code,
                QStringLiteral("%1过长，最多%2字").arg(QString::fromUtf8(t.what)).arg(t.limit));
    }
    return std::nullopt;
}

// The refusal `code` for a request that carries no parameters of the application: its `data`
// field missing, or not Base64 of the scrambled UTF-8 text of a JSON object. Such a request
// says nothing, and answering it as a guest's would show a failure as an empty wallet.
inline std::optional<HttpResponse> unreadable(const WireRequest &r, int code)
{
    if (r.dataIsObject)
        return std::nullopt;
    return fail(code, QStringLiteral("请求无法读取"));
}

// True when the whole of `text` is ASCII digits (of `length`, when given): no sign, no
// space, nothing after them, not even a final newline.
inline bool isDigits(const QString &text, int length = -1)
{
    static const QRegularExpression digits(QRegularExpression::anchoredPattern("[0-9]+"));
    return (length < 0 || text.size() == length) && digits.match(text).hasMatch();
}

// A user id as the wire names it: digits alone, else 0 (no user).
inline qint64 userIdOf(const QString &text)
{
    bool ok = false;
    const qint64 id = isDigits(text) ? text.toLongLong(&ok) : 0;
    return ok ? id : 0;
}

inline QString yes(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The page asked for, 64 bits wide; anything that is not a number is page 0 (no page).
inline qint64 pageOf(const WireRequest &r)
{
    bool ok = false;
    const qint64 page = r.arg(QStringLiteral("page")).toLongLong(&ok);
    return ok ? page : 0;
}

// Slices page `page` (from 1) out of `rows`; `more` tells whether pages follow. A page past
// the end is empty, never an overflow.
inline QVariantList slice(const QVariantList &rows, qint64 page, int size, bool *more)
{
    *more = false;
    if (page < 1 || page > (qint64(rows.size()) + size - 1) / size)
        return {};
    const qsizetype from = qsizetype(page - 1) * size;
    if (from >= rows.size())
        return {};
    *more = from + size < rows.size();
    return rows.mid(from, size);
}

// The page asked for out of `rows` as a list reply: `moreCode` while pages follow, `lastCode`
// on the last page and on any page outside the list, which is empty.
inline HttpResponse listPage(const WireRequest &r, const QVariantList &rows, int size, int moreCode,
                             int lastCode)
{
    bool more = false;
    const QVariantList page = slice(rows, pageOf(r), size, &more);
    return ok(more ? moreCode : lastCode, QString(), page);
}

// As listPage, but a page with no rows is the failure `emptyCode` with `emptyText`.
inline HttpResponse listPageOrFail(const WireRequest &r, const QVariantList &rows, int size,
                                   int moreCode, int lastCode, int emptyCode,
                                   const QString &emptyText)
{
    bool more = false;
    const QVariantList page = slice(rows, pageOf(r), size, &more);
    if (page.isEmpty())
        return fail(emptyCode, emptyText);
    return ok(more ? moreCode : lastCode, QString(), page);
}

} // namespace demo::replies
