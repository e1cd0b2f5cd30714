#pragma once

#include "platform/ui/TableViewCell.h"

namespace platform {
class ImageView;
class Label;
} // namespace platform

// A sample row of the official recommendations: a picture with a fixed title and tag line.
// The picture is picked once, when the cell is made, so a reused cell keeps it.
class V3MessTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    V3MessTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    void setViews();

    // Restarts the picture choice from `seed`, so a run can be repeated.
    static void seedPictures(quint32 seed);
    // The number (0 to 2) of the picture this cell shows.
    int pictureNumber() const { return m_picture; }

    platform::ImageView *picImg = nullptr;
    platform::Label *titleName = nullptr;
    platform::Label *tapLab = nullptr;

private:
    int m_picture = 0;
};
