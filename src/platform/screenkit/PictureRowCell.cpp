/*
 * Lays one picture with two labels over it and fills them from a record. The constructor adds none
 * of the three views, so a derived row calls addPictureAndLines once before its first showRecord,
 * which needs them all.
 */
#include "PictureRowCell.h"

#include "common/QDVText.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

using platform::Screen;

PictureRowCell::PictureRowCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{ }

void PictureRowCell::addPictureAndLines()
{
    picImg = new platform::ImageView(this);
    picImg->setObjectName("picImg");
    picImg->setGeometry(Screen::rect(0, 0, 320, 192));
    // Aspect fill covers the frame and overflows it in one direction: a square picture is drawn
    // 320 × 320 in this 320 × 192 frame, and the clip cuts off the extra 128 units.
    picImg->setClipsToBounds(true);
    picImg->setContentMode(platform::ContentMode::ScaleAspectFill);

    titleName = new platform::Label(Screen::rect(0, 80, 320, 15), this);
    titleName->setObjectName("titleName");
    titleName->setFontSize(18, true);
    titleName->setTextColor(Qt::white);
    titleName->setAlignment(Qt::AlignCenter);

    tapLab = new platform::Label(Screen::rect(0, 105, 320, 10), this);
    tapLab->setObjectName("tapLab");
    tapLab->setFontSize(12);
    tapLab->setTextColor(Qt::white);
    tapLab->setAlignment(Qt::AlignCenter);
}

// Sets the picture and both texts on each call, so a reused cell does not keep those of its
// earlier record.
void PictureRowCell::showRecord(const QVariantMap &dic, const QString &titleKey,
                                const QString &lineKey)
{
    ImageLoader::setImageWithURL2(picImg, QDV::textValue(dic.value(QStringLiteral("image"))),
                                  platform::imageNamed(QStringLiteral("V3zhan0")));
    titleName->setText(QDV::textValue(dic.value(titleKey)));
    tapLab->setText(QDV::textValue(dic.value(lineKey)));
}
