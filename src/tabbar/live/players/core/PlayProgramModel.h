#pragma once

#include "common/StoredModel.h"

#include <QVariantList>

// A play list and its selected entry (-1: none). Every save adds a row.
class PlayProgramModel : public StoredModel<PlayProgramModel>
{
public:
    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);

    QVariantList programArray;
    qint32 programSelect = -1;
};
