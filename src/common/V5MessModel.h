#pragma once

#include "StoredModel.h"

#include <QString>
#include <QVariantMap>

// One feedback message the user sent from this device. `time` (whole seconds since 1970) is
// the key; rows of every user who has used the device stay in the one table.
class V5MessModel : public StoredModel<V5MessModel>
{
public:
    V5MessModel();

    // The message as a dictionary; absent fields read as empty text.
    QVariantMap getDic() const;

    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);

    QString userid; // the sender's user id when the message was sent
    QString content; // the text as typed
    QString time;
};
