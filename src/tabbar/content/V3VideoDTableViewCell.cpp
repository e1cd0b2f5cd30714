/*
 * Lays out the row once, in the constructor, and fills it for each record by giving the base class
 * the names of two fields.
 */
#include "V3VideoDTableViewCell.h"

V3VideoDTableViewCell::V3VideoDTableViewCell(Style style, const QString &reuseIdentifier,
                                             QWidget *parent)
    : PictureRowCell(style, reuseIdentifier, parent)
{
    setViews();
}

void V3VideoDTableViewCell::setViews()
{
    addPictureAndLines();
}

void V3VideoDTableViewCell::setDic(const QVariantMap &dic)
{
    showRecord(dic, QStringLiteral("start_time"), QStringLiteral("title"));
}
