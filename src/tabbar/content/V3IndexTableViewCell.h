#pragma once

#include "platform/ui/TableViewCell.h"

#include <QVariantMap>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// A row of the home tab's picks: the pick's picture across the row with its title on a dark
// band at the bottom.
class V3IndexTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    V3IndexTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    void setViews();
    void setDic(const QVariantMap &dic);

    platform::ImageView *picImg = nullptr;
    platform::Label *titleName = nullptr;
    // The pick's tag is handed here, but the row never makes a label to show it.
    platform::Label *tapLab = nullptr;
};
