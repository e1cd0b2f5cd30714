#pragma once

#include "platform/ui/TableViewCell.h"

#include <QString>
#include <QVariantMap>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// A row that is one picture across its width (320 × 192 design units, filled and clipped)
// with two white lines centred over it: a bold one of 18 and a smaller one of 12 below. The
// collection and reservation lists both draw their rows this way and differ only in which
// keys of the row's record the two lines show.
class PictureRowCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    PictureRowCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    platform::ImageView *picImg = nullptr;
    platform::Label *titleName = nullptr;
    platform::Label *tapLab = nullptr;

protected:
    // Adds the picture and the two lines; what a row adds afterwards lies above them.
    void addPictureAndLines();
    // Loads the record's "image" (the "V3zhan0" placeholder until it arrives) and puts the
    // values under `titleKey` and `lineKey` on the two lines.
    void showRecord(const QVariantMap &dic, const QString &titleKey, const QString &lineKey);
};
