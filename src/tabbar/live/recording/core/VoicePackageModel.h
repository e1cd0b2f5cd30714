#pragma once

#include "common/StoredModel.h"

#include <QString>
#include <QVariantList>

// A voice package: its id and its list of titles.
class VoicePackageModel : public StoredModel<VoicePackageModel>
{
public:
    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);

    QString voiceId = QStringLiteral("");
    QVariantList voiceTitle;
};
