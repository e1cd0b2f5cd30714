#pragma once

#include "common/StoredModel.h"

#include <QString>
#include <QVariantMap>

// A push record about a programme. Every column is text and starts as the empty text.
class PushModel : public StoredModel<PushModel>
{
public:
    PushModel();

    // The fields a dictionary reader expects; a missing one reads as the empty text.
    QVariantMap getDic() const;

    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);

    QString userpic;
    QString nickname;
    QString programid;
    QString text;
    QString programname;
    QString time;
    QString comid;
    QString userid;
    QString mp3;
    QString reid;
    QString renickname;
    QString type;
    QString usergroup;
    QString isread;
};
