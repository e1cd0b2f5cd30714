/*
 * Fills one row of picks: the constructor builds the child views once through setViews, and each
 * setDic call then writes a pick's values into them. The picture, band and title are created in
 * that order because later siblings lie on top of earlier ones.
 */
#include "V3IndexTableViewCell.h"

#include "common/QDVText.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

using platform::Screen;

V3IndexTableViewCell::V3IndexTableViewCell(Style style, const QString &reuseIdentifier,
                                           QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setViews();
}

void V3IndexTableViewCell::setViews()
{
    picImg = new platform::ImageView(this);
    picImg->setObjectName("picImg");
    picImg->setGeometry(Screen::rect(0, 0, 320, 192));
    // Aspect fill covers the whole frame and can overflow it in one direction, so the excess is
    // clipped.
    picImg->setClipsToBounds(true);
    picImg->setContentMode(platform::ContentMode::ScaleAspectFill);

    // Black at a tenth of full strength, painted as its colour rather than through an
    // opacity effect, which would render the band afresh at every paint.
    auto *band = new platform::Label(Screen::rect(0, 165, 320, 27), this);
    band->setObjectName("band");
    // qRound(25.5) gives an alpha of 26 out of 255.
    band->setBackgroundColor(QColor(0, 0, 0, qRound(0.1 * 255)));

    // Running from 170 to 185, the title stays inside the band, which spans 165 to 192.
    titleName = new platform::Label(Screen::rect(0, 170, 320, 15), this);
    titleName->setObjectName("titleName");
    titleName->setFontSize(16, true);
    titleName->setAlignment(Qt::AlignCenter);
    titleName->setTextColor(Qt::white);
}

void V3IndexTableViewCell::setDic(const QVariantMap &dic)
{
    ImageLoader::setImageWithURL2(picImg, QDV::textValue(dic.value(QStringLiteral("image"))),
                                  platform::imageNamed("V3zhan0"));
    titleName->setText(QDV::textValue(dic.value(QStringLiteral("title"))));
    if (tapLab)
        tapLab->setText(QDV::textValue(dic.value(QStringLiteral("label"))));
}
