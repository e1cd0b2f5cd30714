/*
 * Holds a ten-field text record keyed by user and gives it out as a stored row or as a dictionary.
 * Both forms carry all ten fields under the same names; they differ only in that getDic() replaces
 * null texts while toRow() passes them on. A new field has to be added to the constructor,
 * getDic(), columnNames(), toRow() and fromRow().
 */
#include "TuijianModel.h"

#include "ModelColumns.h"

// Gives a fresh record empty texts instead of the null ones a default QString would have.
TuijianModel::TuijianModel()
    : userid(QLatin1String(""))
    , nickname(QLatin1String(""))
    , catid(QLatin1String(""))
    , catname(QLatin1String(""))
    , userpic(QLatin1String(""))
    , is_voice(QLatin1String(""))
    , voice(QLatin1String(""))
    , voicetime(QLatin1String(""))
    , gzcount(QLatin1String(""))
    , time(QLatin1String(""))
{ }

QVariantMap TuijianModel::getDic() const
{
    // The public fields can be set to null after construction, so each is put through
    // textOrEmpty() again.
    return {
        {QStringLiteral("userid"), ModelColumns::textOrEmpty(userid)},
        {QStringLiteral("nickname"), ModelColumns::textOrEmpty(nickname)},
        {QStringLiteral("catid"), ModelColumns::textOrEmpty(catid)},
        {QStringLiteral("catname"), ModelColumns::textOrEmpty(catname)},
        {QStringLiteral("userpic"), ModelColumns::textOrEmpty(userpic)},
        {QStringLiteral("is_voice"), ModelColumns::textOrEmpty(is_voice)},
        {QStringLiteral("voice"), ModelColumns::textOrEmpty(voice)},
        {QStringLiteral("voicetime"), ModelColumns::textOrEmpty(voicetime)},
        {QStringLiteral("gzcount"), ModelColumns::textOrEmpty(gzcount)},
        {QStringLiteral("time"), ModelColumns::textOrEmpty(time)},
    };
}

QString TuijianModel::getTableName()
{
    return QStringLiteral("TuijianModel");
}

QString TuijianModel::getPrimaryKey()
{
    // Keyed by user, so two records for the same userid share one key whatever their other fields
    // say.
    return QStringLiteral("userid");
}

QStringList TuijianModel::columnNames()
{
    return {
        QStringLiteral("userid"),  QStringLiteral("nickname"),  QStringLiteral("catid"),
        QStringLiteral("catname"), QStringLiteral("userpic"),   QStringLiteral("is_voice"),
        QStringLiteral("voice"),   QStringLiteral("voicetime"), QStringLiteral("gzcount"),
        QStringLiteral("time"),
    };
}

QVariantMap TuijianModel::toRow() const
{
    // Counts, times and the voice mark are already text in the fields, so they go into the row
    // without conversion.
    return {
        {QStringLiteral("userid"), userid},   {QStringLiteral("nickname"), nickname},
        {QStringLiteral("catid"), catid},     {QStringLiteral("catname"), catname},
        {QStringLiteral("userpic"), userpic}, {QStringLiteral("is_voice"), is_voice},
        {QStringLiteral("voice"), voice},     {QStringLiteral("voicetime"), voicetime},
        {QStringLiteral("gzcount"), gzcount}, {QStringLiteral("time"), time},
    };
}

void TuijianModel::fromRow(const QVariantMap &row)
{
    // Overwrites all ten fields; a column missing from the row empties its field instead of
    // leaving the old value.
    userid = ModelColumns::text(row, QStringLiteral("userid"));
    nickname = ModelColumns::text(row, QStringLiteral("nickname"));
    catid = ModelColumns::text(row, QStringLiteral("catid"));
    catname = ModelColumns::text(row, QStringLiteral("catname"));
    userpic = ModelColumns::text(row, QStringLiteral("userpic"));
    is_voice = ModelColumns::text(row, QStringLiteral("is_voice"));
    voice = ModelColumns::text(row, QStringLiteral("voice"));
    voicetime = ModelColumns::text(row, QStringLiteral("voicetime"));
    gzcount = ModelColumns::text(row, QStringLiteral("gzcount"));
    time = ModelColumns::text(row, QStringLiteral("time"));
}
