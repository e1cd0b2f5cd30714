/*
 * Builds the query and the two kinds of body for questions, and filters the rows of a reply. The
 * bodies differ in how they treat an unknown value: body() keeps the pair, bodyLeavingUnset()
 * drops it.
 */
#include "QuestionPost.h"

#include "common/QDVText.h"

namespace QuestionPost {

QString listQuery(const QString &userId, const QString &demandId, qint64 page)
{
    // User "7", demand "12" and page 1 give "user_id=7&demand_id=12&page=1".
    return QStringLiteral("user_id=%1&demand_id=%2&page=%3").arg(userId, demandId).arg(page);
}

QVariantMap body(const QString &userId, const QString &content, const QString &returnId,
                 const QString &returnUserId, const QString &demandId)
{
    return {{QStringLiteral("user_id"), userId},
            {QStringLiteral("content"), QDV::getChangeStr(content)},
            {QStringLiteral("voice_time"), QString()},
            {QStringLiteral("return_id"), returnId},
            {QStringLiteral("return_user_id"), returnUserId},
            {QStringLiteral("type"), QStringLiteral("1")},
            {QStringLiteral("demand_id"), demandId}};
}

QVariantMap bodyLeavingUnset(const QString &userId, const QString &content,
                             const QString &voiceTime, const QString &returnId,
                             const QString &returnUserId, const QString &type,
                             const QString &demandId)
{
    QVariantMap out;
    // Null and empty differ here: a null returnId leaves return_id out, an empty one sends it as
    // "".
    auto put = [&out](const char *key, const QString &value) {
        if (!value.isNull())
            out.insert(QLatin1String(key), value);
    };
    put("user_id", userId);
    // The box's text is a value even when empty.
    const QString escaped = QDV::getChangeStr(content);
    // Bypasses put(), which would drop the pair if the escaped text came back null.
    out.insert(QStringLiteral("content"), escaped.isNull() ? QStringLiteral("") : escaped);
    put("voice_time", voiceTime);
    put("return_id", returnId);
    put("return_user_id", returnUserId);
    put("type", type);
    put("demand_id", demandId);
    return out;
}

QVariantList questions(const QVariantList &items)
{
    QVariantList out;
    out.reserve(items.size());
    for (const QVariant &item : items) {
        // Keeps the order but may return fewer rows than it was given, so positions in the result
        // need not match those in the reply.
        if (item.typeId() == QMetaType::QVariantMap)
            out.append(item);
    }
    return out;
}

} // namespace QuestionPost
