#include "QuestionPost.h"

#include "common/QDVText.h"

namespace QuestionPost {

QString listQuery(const QString &userId, const QString &demandId, qint64 page)
{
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

QVariantList questions(const QVariantList &items)
{
    QVariantList out;
    out.reserve(items.size());
    for (const QVariant &item : items) {
        if (item.typeId() == QMetaType::QVariantMap)
            out.append(item);
    }
    return out;
}

} // namespace QuestionPost
