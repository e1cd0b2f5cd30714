/*
 * Holds a fourteen-field text record and gives it out in two forms: toRow() and fromRow() carry
 * all the fields to and from a stored row, while getDic() builds a dictionary of twelve of them.
 * The field names are repeated as strings in each of these places and in columnNames(), so a
 * renamed or added field has to be changed in all that use it.
 */
#include "PushModel.h"

#include "ModelColumns.h"

// Starts the fields as empty rather than null texts, since toRow() passes them on exactly as they
// are.
PushModel::PushModel()
    : userpic(QLatin1String(""))
    , nickname(QLatin1String(""))
    , programid(QLatin1String(""))
    , text(QLatin1String(""))
    , programname(QLatin1String(""))
    , time(QLatin1String(""))
    , comid(QLatin1String(""))
    , userid(QLatin1String(""))
    , mp3(QLatin1String(""))
    , reid(QLatin1String(""))
    , renickname(QLatin1String(""))
    , type(QLatin1String(""))
    , usergroup(QLatin1String(""))
    , isread(QLatin1String(""))
{ }

QVariantMap PushModel::getDic() const
{
    // userid and mp3 are stored but not part of this dictionary. The fields are public and may
    // have been set to a null text, so each goes through textOrEmpty() to keep nulls out.
    return {
        {QStringLiteral("userpic"), ModelColumns::textOrEmpty(userpic)},
        {QStringLiteral("nickname"), ModelColumns::textOrEmpty(nickname)},
        {QStringLiteral("programid"), ModelColumns::textOrEmpty(programid)},
        {QStringLiteral("programname"), ModelColumns::textOrEmpty(programname)},
        {QStringLiteral("text"), ModelColumns::textOrEmpty(text)},
        {QStringLiteral("time"), ModelColumns::textOrEmpty(time)},
        {QStringLiteral("comid"), ModelColumns::textOrEmpty(comid)},
        {QStringLiteral("reid"), ModelColumns::textOrEmpty(reid)},
        {QStringLiteral("renickname"), ModelColumns::textOrEmpty(renickname)},
        {QStringLiteral("type"), ModelColumns::textOrEmpty(type)},
        {QStringLiteral("usergroup"), ModelColumns::textOrEmpty(usergroup)},
        {QStringLiteral("isread"), ModelColumns::textOrEmpty(isread)},
    };
}

QString PushModel::getTableName()
{
    return QStringLiteral("PushModel");
}

QString PushModel::getPrimaryKey()
{
    // Records are keyed by their time text, so two with the same time share one key, even if they
    // differ in everything else.
    return QStringLiteral("time");
}

QStringList PushModel::columnNames()
{
    return {
        QStringLiteral("userpic"),   QStringLiteral("nickname"),    QStringLiteral("programid"),
        QStringLiteral("text"),      QStringLiteral("programname"), QStringLiteral("time"),
        QStringLiteral("comid"),     QStringLiteral("userid"),      QStringLiteral("mp3"),
        QStringLiteral("reid"),      QStringLiteral("renickname"),  QStringLiteral("type"),
        QStringLiteral("usergroup"), QStringLiteral("isread"),
    };
}

QVariantMap PushModel::toRow() const
{
    // Unlike getDic(), this leaves a null field null in the row; fromRow() reads it back as the
    // empty text.
    return {
        {QStringLiteral("userpic"), userpic},
        {QStringLiteral("nickname"), nickname},
        {QStringLiteral("programid"), programid},
        {QStringLiteral("text"), text},
        {QStringLiteral("programname"), programname},
        {QStringLiteral("time"), time},
        {QStringLiteral("comid"), comid},
        {QStringLiteral("userid"), userid},
        {QStringLiteral("mp3"), mp3},
        {QStringLiteral("reid"), reid},
        {QStringLiteral("renickname"), renickname},
        {QStringLiteral("type"), type},
        {QStringLiteral("usergroup"), usergroup},
        {QStringLiteral("isread"), isread},
    };
}

void PushModel::fromRow(const QVariantMap &row)
{
    // Every field is overwritten, so a reused object keeps nothing of its former record. The
    // ModelColumns:: prefix is needed: inside this class, a bare text means the member.
    userpic = ModelColumns::text(row, QStringLiteral("userpic"));
    nickname = ModelColumns::text(row, QStringLiteral("nickname"));
    programid = ModelColumns::text(row, QStringLiteral("programid"));
    text = ModelColumns::text(row, QStringLiteral("text"));
    programname = ModelColumns::text(row, QStringLiteral("programname"));
    time = ModelColumns::text(row, QStringLiteral("time"));
    comid = ModelColumns::text(row, QStringLiteral("comid"));
    userid = ModelColumns::text(row, QStringLiteral("userid"));
    mp3 = ModelColumns::text(row, QStringLiteral("mp3"));
    reid = ModelColumns::text(row, QStringLiteral("reid"));
    renickname = ModelColumns::text(row, QStringLiteral("renickname"));
    type = ModelColumns::text(row, QStringLiteral("type"));
    usergroup = ModelColumns::text(row, QStringLiteral("usergroup"));
    isread = ModelColumns::text(row, QStringLiteral("isread"));
}
