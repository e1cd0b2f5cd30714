#pragma once

#include "common/StoredModel.h"

#include <QString>
#include <QVariantMap>

// A host programme of the live shows. Every column is text and starts as the empty text.
class ZhuboModel : public StoredModel<ZhuboModel>
{
public:
    ZhuboModel();

    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);

    QString anchor;
    QString anchorname;
    QString anchorpic;
    QString typeName;
    QString type;
    QString name;
    QString The_blue;
    QString The_red;
    QString talk_count_blue;
    QString talk_count_red;
    QString talk_count;
    QString programid;
    QString pic;
    QString MP3;
    QString time;
    QString text;
    QString dateTime;
};
