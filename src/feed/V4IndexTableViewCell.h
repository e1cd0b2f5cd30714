#pragma once

#include "platform/ui/TableViewCell.h"

#include <QImage>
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

    // A picture made the size its view shows it at, in the view's own pixels: painting it
    // is then a copy, where a larger one would be scaled again at every paint of a
    // scrolling row.
    static QImage fitted(const QImage &image, const QWidget *view);
    // The named placeholder as `view` shows it.
    static QImage placeholderFor(const QString &name, const QWidget *view);

    platform::ImageView *headImg = nullptr;
    platform::Label *titleName = nullptr;
    platform::Label *tapLab = nullptr;
    platform::ImageView *bgImg = nullptr;
    platform::Label *videoTitle = nullptr;
    platform::Label *tipLab = nullptr;

private:
    // Shows the named placeholder, then the picture at `url` through the image loader.
    void showPicture(platform::ImageView *view, const QString &url, const QString &placeholder);
};
