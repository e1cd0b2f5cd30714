#pragma once

#include "platform/ui/TableViewCell.h"

#include <QVariantMap>

namespace platform {
class ImageView;
class Label;
class View;
} // namespace platform

// A collected video of "我的收藏": its picture across the row with the title and tags over
// it, and, while marked for deletion, a dark cover with a tick.
class V3CollectTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    V3CollectTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    void setViews();
    void setDic(const QVariantMap &dic);
    // Unmarked: cover and tick hidden.
    void clean();
    // Turns the mark over: the cover's hidden state is inverted and the tick follows it.
    void deleteItem();

    platform::ImageView *picImg = nullptr;
    platform::Label *titleName = nullptr;
    platform::Label *tapLab = nullptr;
    platform::View *floatTip = nullptr;
    platform::ImageView *gou = nullptr;
};
