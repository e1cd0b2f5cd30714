#pragma once

#include "platform/ui/TableViewCell.h"

#include <QVariantMap>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// A reservation row: the picture across the row, its start time and title over it.
class V3VideoDTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    V3VideoDTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    void setViews();
    void setDic(const QVariantMap &dic);

    platform::ImageView *picImg = nullptr;
    platform::Label *titleName = nullptr; // the start time
    platform::Label *tapLab = nullptr; // the title
};
