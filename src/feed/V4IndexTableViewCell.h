#pragma once

#include "platform/ui/TableViewCell.h"

#include <QVariantMap>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// One row of the home feed: the uploader's head picture, nickname and tag line above the
// video's cover, with the title and the length line laid over the cover's middle.
class V4IndexTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    V4IndexTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    void setViews();
    // Fills the row from one video dictionary.
    void setDic(const QVariantMap &dic);

    // The height a text needs at `fontSize` within `width`, unbounded in height.
    static qreal heightForString(const QString &text, qreal fontSize, qreal width);
    // Whole minutes, an apostrophe, the remaining seconds and a double quote: 185 -> 3'5".
    static QString lengthText(qint64 seconds);

    platform::ImageView *headImg = nullptr;
    platform::Label *titleName = nullptr;
    platform::Label *tapLab = nullptr;
    platform::ImageView *bgImg = nullptr;
    platform::Label *videoTitle = nullptr;
    platform::Label *tipLab = nullptr;
};
