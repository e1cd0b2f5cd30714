#include "V3CollectTableViewCell.h"

#include "common/QDVText.h"
#include "common/ui/ImageLoader.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

using platform::Screen;

V3CollectTableViewCell::V3CollectTableViewCell(Style style, const QString &reuseIdentifier,
                                               QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setViews();
}

void V3CollectTableViewCell::setViews()
{
    picImg = new platform::ImageView(this);
    picImg->setObjectName("picImg");
    picImg->setGeometry(Screen::rect(0, 0, 320, 192));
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
    ImageLoader::setImageWithURL2(picImg, QDV::textValue(dic.value(QStringLiteral("image"))),
                                  platform::imageNamed(QStringLiteral("V3zhan0")));
    titleName->setText(QDV::textValue(dic.value(QStringLiteral("title"))));
    tapLab->setText(QDV::textValue(dic.value(QStringLiteral("label"))));
}

void V3CollectTableViewCell::clean()
{
    floatTip->hide();
    gou->hide();
}

void V3CollectTableViewCell::deleteItem()
{
    floatTip->setHidden(!floatTip->isHidden());
    gou->setHidden(floatTip->isHidden());
}
