#pragma once

#include "StoredModel.h"

#include <QString>
#include <QVariantMap>

// One received push message. `localTime` (arrival, whole seconds since 1970) is the key.
class V5TuisongModel : public StoredModel<V5TuisongModel>
{
public:
    V5TuisongModel();

    // The message as a dictionary; absent fields read as empty text.
    QVariantMap getDic() const;

    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);

    QString demand_id; // the video the message is about
    QString title;
    QString image;
    QString time; // as the sender gave it
    QString isready; // "0" unread, "1" read
    QString localTime;
};
