/*
 * Maps a three-field message to a row and back, with no conversion since all of it is text. A new
 * field has to be added to the constructor, columnNames(), toRow() and fromRow() alike.
 */
#include "PushMessage.h"

#include "ModelColumns.h"

PushMessage::PushMessage()
    : messageinfo(QLatin1String(""))
    , messagetime(QLatin1String(""))
    , messagetitle(QLatin1String(""))
{ }

QString PushMessage::getTableName()
{
    return QStringLiteral("PushMessage");
}

QString PushMessage::getPrimaryKey()
{
    // The message text is itself the key, so two messages with equal text share one key.
    return QStringLiteral("messageinfo");
}

QStringList PushMessage::columnNames()
{
    return {
        QStringLiteral("messageinfo"),
        QStringLiteral("messagetime"),
        QStringLiteral("messagetitle"),
    };
}

QVariantMap PushMessage::toRow() const
{
    return {
        {QStringLiteral("messageinfo"), messageinfo},
        {QStringLiteral("messagetime"), messagetime},
        {QStringLiteral("messagetitle"), messagetitle},
    };
}

void PushMessage::fromRow(const QVariantMap &row)
{
    messageinfo = ModelColumns::text(row, QStringLiteral("messageinfo"));
    messagetime = ModelColumns::text(row, QStringLiteral("messagetime"));
    messagetitle = ModelColumns::text(row, QStringLiteral("messagetitle"));
}
