/*
 * Draws one row of a selectable list: a picture with two text lines from the record, and a dark
 * cover with a tick above them. The cover's hidden flag is the only record of the mark here, so
 * the owner keeps the real selection and calls clean() before reapplying it to a reused cell.
 */
#include "V3CollectTableViewCell.h"

#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

using platform::Screen;

V3CollectTableViewCell::V3CollectTableViewCell(Style style, const QString &reuseIdentifier,
                                               QWidget *parent)
    : PictureRowCell(style, reuseIdentifier, parent)
{
    setViews();
}

void V3CollectTableViewCell::setViews()
{
    addPictureAndLines();

    // Black at half strength painted as its colour, so the cover costs no offscreen pass.
    floatTip = new platform::View(Screen::rect(0, 0, 320, 192), this);
    floatTip->setObjectName("floatTip");
    floatTip->setBackgroundColor(QColor(0, 0, 0, 128));
    floatTip->hide();

    gou = new platform::ImageView(platform::imageNamed(QStringLiteral("V3deleImg")), this);
    gou->setObjectName("gou");
    gou->setGeometry(Screen::rect(283, 13, 24, 24));
    gou->hide();
}

void V3CollectTableViewCell::setDic(const QVariantMap &dic)
{
    showRecord(dic, QStringLiteral("title"), QStringLiteral("label"));
}

void V3CollectTableViewCell::clean()
{
    floatTip->hide();
    gou->hide();
}

void V3CollectTableViewCell::deleteItem()
{
    floatTip->setHidden(!floatTip->isHidden());
    // Read after the cover has flipped, so both end up alike: a hidden cover becomes shown,
    // isHidden() is then false and the tick shows too.
    gou->setHidden(floatTip->isHidden());
}
