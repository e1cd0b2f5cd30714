#pragma once

#include "platform/ui/TableViewCell.h"

#include <QVariantMap>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// A row of an activities list: the activity's picture across the row with its title over it.
// A reused row keeps its picture until the new one has arrived and faded in.
class V3ActivityTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    V3ActivityTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    void setViews();
    // Shows the row's `image` and `title`.
    void setDic(const QVariantMap &dic);

    platform::ImageView *picImg = nullptr;
    platform::Label *titleName = nullptr;
};
