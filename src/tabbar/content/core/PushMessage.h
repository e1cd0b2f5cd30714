#pragma once

#include "common/StoredModel.h"

#include <QString>
#include <QVariantMap>

// A push message as received. Every column is text and starts as the empty text.
class PushMessage : public StoredModel<PushMessage>
{
public:
    PushMessage();

    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);

    QString messageinfo;
    QString messagetime;
    QString messagetitle;
};
