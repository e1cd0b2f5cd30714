/*
 * Turns one sign-in record into a stored row and back. columnNames lists the columns, toRow writes
 * each field under its column name and fromRow reads the same names, so a field that is added or
 * renamed must change in all three together.
 */
#include "UserModel.h"

#include "ModelColumns.h"

UserModel::UserModel()
    : tel(QLatin1String(""))
    , pwd(QLatin1String(""))
    , otherName(QLatin1String(""))
    , otherNickName(QLatin1String(""))
    , otherId(QLatin1String(""))
    , deviceId(QLatin1String(""))
    , uid(QLatin1String(""))
    , isHost(QLatin1String(""))
{ }

QString UserModel::getTableName()
{
    return QStringLiteral("loginInfo");
}

QString UserModel::getPrimaryKey()
{
    // Rows are keyed by device, not by account: two accounts used on one device share the same key
    // value.
    return QStringLiteral("deviceId");
}

QStringList UserModel::columnNames()
{
    return {
        QStringLiteral("tel"),           QStringLiteral("pwd"),     QStringLiteral("otherName"),
        QStringLiteral("otherNickName"), QStringLiteral("otherId"), QStringLiteral("isPhoneLogin"),
        QStringLiteral("deviceId"),      QStringLiteral("uid"),     QStringLiteral("isHost")};
}

QVariantMap UserModel::toRow() const
{
    // isPhoneLogin is the one field that is not text, so it goes through fromFlag here and through
    // toFlag in fromRow; change the two as a pair.
    return {{QStringLiteral("tel"), tel},
            {QStringLiteral("pwd"), pwd},
            {QStringLiteral("otherName"), otherName},
            {QStringLiteral("otherNickName"), otherNickName},
            {QStringLiteral("otherId"), otherId},
            {QStringLiteral("isPhoneLogin"), ModelColumns::fromFlag(isPhoneLogin)},
            {QStringLiteral("deviceId"), deviceId},
            {QStringLiteral("uid"), uid},
            {QStringLiteral("isHost"), isHost}};
}

void UserModel::fromRow(const QVariantMap &row)
{
    tel = ModelColumns::text(row, QStringLiteral("tel"));
    pwd = ModelColumns::text(row, QStringLiteral("pwd"));
    otherName = ModelColumns::text(row, QStringLiteral("otherName"));
    otherNickName = ModelColumns::text(row, QStringLiteral("otherNickName"));
    otherId = ModelColumns::text(row, QStringLiteral("otherId"));
    // The true passed here matches the value the field starts with in the header.
    isPhoneLogin = ModelColumns::toFlag(row, QStringLiteral("isPhoneLogin"), true);
    deviceId = ModelColumns::text(row, QStringLiteral("deviceId"));
    uid = ModelColumns::text(row, QStringLiteral("uid"));
    isHost = ModelColumns::text(row, QStringLiteral("isHost"));
}
