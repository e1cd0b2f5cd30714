#pragma once

#include "common/StoredModel.h"

#include <QString>

// Saved sign-in information of a device: phone sign-in unless an outside platform was used.
class UserModel : public StoredModel<UserModel>
{
public:
    UserModel();

    static QString getTableName();
    static QString getPrimaryKey();
    static QStringList columnNames();
    QVariantMap toRow() const;
    void fromRow(const QVariantMap &row);

    QString tel;
    QString pwd;
    QString otherName;
    QString otherNickName;
    QString otherId;
    bool isPhoneLogin = true;
    QString deviceId;
    QString uid;
    QString isHost;
};
