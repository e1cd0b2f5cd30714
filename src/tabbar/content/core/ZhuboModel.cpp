/*
 * Carries one programme between its text fields and a stored row. The same 17 names appear in
 * columnNames, toRow and fromRow, and each name equals its field, so the three lists have to be
 * edited together.
 */
#include "ZhuboModel.h"

#include "ModelColumns.h"

// Members are initialised in the order the header declares them, whatever the order written here;
// keep the two lists alike so that the code reads as it runs.
ZhuboModel::ZhuboModel()
    : anchor(QLatin1String(""))
    , anchorname(QLatin1String(""))
    , anchorpic(QLatin1String(""))
    , typeName(QLatin1String(""))
    , type(QLatin1String(""))
    , name(QLatin1String(""))
    , The_blue(QLatin1String(""))
    , The_red(QLatin1String(""))
    , talk_count_blue(QLatin1String(""))
    , talk_count_red(QLatin1String(""))
    , talk_count(QLatin1String(""))
    , programid(QLatin1String(""))
    , pic(QLatin1String(""))
    , MP3(QLatin1String(""))
    , time(QLatin1String(""))
    , text(QLatin1String(""))
    , dateTime(QLatin1String(""))
{ }

QString ZhuboModel::getTableName()
{
    return QStringLiteral("ZhuboModel");
}

QString ZhuboModel::getPrimaryKey()
{
    // The programme identifies a row, not its anchor, so one anchor can have several rows with
    // different keys.
    return QStringLiteral("programid");
}

QStringList ZhuboModel::columnNames()
{
    // Map keys compare with case, so The_blue, The_red and MP3 need exactly this spelling in toRow
    // and fromRow too.
    return {
        QStringLiteral("anchor"),
        QStringLiteral("anchorname"),
        QStringLiteral("anchorpic"),
        QStringLiteral("typeName"),
        QStringLiteral("type"),
        QStringLiteral("name"),
        QStringLiteral("The_blue"),
        QStringLiteral("The_red"),
        QStringLiteral("talk_count_blue"),
        QStringLiteral("talk_count_red"),
        QStringLiteral("talk_count"),
        QStringLiteral("programid"),
        QStringLiteral("pic"),
        QStringLiteral("MP3"),
        QStringLiteral("time"),
        QStringLiteral("text"),
        QStringLiteral("dateTime"),
    };
}

QVariantMap ZhuboModel::toRow() const
{
    // The talk counts go out as the texts they are held in; nothing here parses them into numbers.
    return {
        {QStringLiteral("anchor"), anchor},
        {QStringLiteral("anchorname"), anchorname},
        {QStringLiteral("anchorpic"), anchorpic},
        {QStringLiteral("typeName"), typeName},
        {QStringLiteral("type"), type},
        {QStringLiteral("name"), name},
        {QStringLiteral("The_blue"), The_blue},
        {QStringLiteral("The_red"), The_red},
        {QStringLiteral("talk_count_blue"), talk_count_blue},
        {QStringLiteral("talk_count_red"), talk_count_red},
        {QStringLiteral("talk_count"), talk_count},
        {QStringLiteral("programid"), programid},
        {QStringLiteral("pic"), pic},
        {QStringLiteral("MP3"), MP3},
        {QStringLiteral("time"), time},
        {QStringLiteral("text"), text},
        {QStringLiteral("dateTime"), dateTime},
    };
}

void ZhuboModel::fromRow(const QVariantMap &row)
{
    // Every field is assigned, so an object that is filled a second time keeps nothing of the row
    // it held before.
    anchor = ModelColumns::text(row, QStringLiteral("anchor"));
    anchorname = ModelColumns::text(row, QStringLiteral("anchorname"));
    anchorpic = ModelColumns::text(row, QStringLiteral("anchorpic"));
    typeName = ModelColumns::text(row, QStringLiteral("typeName"));
    type = ModelColumns::text(row, QStringLiteral("type"));
    name = ModelColumns::text(row, QStringLiteral("name"));
    The_blue = ModelColumns::text(row, QStringLiteral("The_blue"));
    The_red = ModelColumns::text(row, QStringLiteral("The_red"));
    talk_count_blue = ModelColumns::text(row, QStringLiteral("talk_count_blue"));
    talk_count_red = ModelColumns::text(row, QStringLiteral("talk_count_red"));
    talk_count = ModelColumns::text(row, QStringLiteral("talk_count"));
    programid = ModelColumns::text(row, QStringLiteral("programid"));
    pic = ModelColumns::text(row, QStringLiteral("pic"));
    MP3 = ModelColumns::text(row, QStringLiteral("MP3"));
    time = ModelColumns::text(row, QStringLiteral("time"));
    // The ModelColumns qualifier is needed in this method: a plain text(...) would find the member
    // named text, which is a QString and not the reader function.
    text = ModelColumns::text(row, QStringLiteral("text"));
    dateTime = ModelColumns::text(row, QStringLiteral("dateTime"));
}
