#pragma once

#include "platform/screenkit/PictureRowCell.h"

#include <QVariantMap>

namespace platform {
class ImageView;
class View;
} // namespace platform

// A collected video of "我的收藏": its picture across the row with the title ("title") and
// tags ("label") over it, and, while marked for deletion, a dark cover with a tick.
class V3CollectTableViewCell : public PictureRowCell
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

    platform::View *floatTip = nullptr;
    platform::ImageView *gou = nullptr;
};
