/*
 * Converts a voice package to and from a two-column row keyed by voiceId, with the whole title
 * list packed into one column.
 */
#include "VoicePackageModel.h"

#include "tabbar/content/core/ModelColumns.h"

QString VoicePackageModel::getTableName()
{
    return QStringLiteral("VoicePackage");
}

QString VoicePackageModel::getPrimaryKey()
{
    return QStringLiteral("voiceId");
}

QStringList VoicePackageModel::columnNames()
{
    return {QStringLiteral("voiceId"), QStringLiteral("voiceTitle")};
}

QVariantMap VoicePackageModel::toRow() const
{
    // These keys must match columnNames() and the ones fromRow() reads; fromList() here pairs with
    // toList() there.
    return {{QStringLiteral("voiceId"), ModelColumns::textOrEmpty(voiceId)},
            {QStringLiteral("voiceTitle"), ModelColumns::fromList(voiceTitle)}};
}

void VoicePackageModel::fromRow(const QVariantMap &row)
{
    voiceId = ModelColumns::text(row, QStringLiteral("voiceId"));
    voiceTitle = ModelColumns::toList(row, QStringLiteral("voiceTitle"));
}
