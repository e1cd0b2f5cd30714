#pragma once

#include "common/StoredModel.h"

#include <QString>
#include <QVariantMap>

// A recommended user. Every column is text and starts as the empty text.
class TuijianModel : public StoredModel<TuijianModel>
{
public:
    TuijianModel();

    // The fields a dictionary reader expects; a missing one reads as the empty text.
    QVariantMap getDic() const;

    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);

    QString userid;
    QString nickname;
    QString catid;
    QString catname;
    QString userpic;
    QString is_voice;
    QString voice;
    QString voicetime;
    QString gzcount;
    QString time;
};
