#pragma once

#include "platform/screenkit/PictureRowCell.h"

#include <QVariantMap>

// A reservation row: the picture across the row, its start time ("start_time", on
// `titleName`) and title ("title", on `tapLab`) over it.
class V3VideoDTableViewCell : public PictureRowCell
{
    Q_OBJECT
public:
    V3VideoDTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    void setViews();
    void setDic(const QVariantMap &dic);
};
