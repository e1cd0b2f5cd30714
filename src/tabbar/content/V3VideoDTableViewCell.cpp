#include "V3VideoDTableViewCell.h"

#include "common/QDVText.h"
#include "common/ui/ImageLoader.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

using platform::Screen;

V3VideoDTableViewCell::V3VideoDTableViewCell(Style style, const QString &reuseIdentifier,
                                             QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setViews();
}

void V3VideoDTableViewCell::setViews()
{
    picImg = new platform::ImageView(this);
    picImg->setObjectName("picImg");
    picImg->setGeometry(Screen::rect(0, 0, 320, 192));
    picImg->setClipsToBounds(true);
    picImg->setContentMode(platform::ContentMode::ScaleAspectFill);

    titleName = new platform::Label(Screen::rect(0, 80, 320, 15), this);
    titleName->setObjectName("titleName");
    titleName->setFontSize(18, true);
    titleName->setAlignment(Qt::AlignCenter);
    titleName->setTextColor(Qt::white);

    tapLab = new platform::Label(Screen::rect(0, 105, 320, 10), this);
    tapLab->setObjectName("tapLab");
    tapLab->setFontSize(12);
    tapLab->setAlignment(Qt::AlignCenter);
    tapLab->setTextColor(Qt::white);
}

void V3VideoDTableViewCell::setDic(const QVariantMap &dic)
{
    ImageLoader::setImageWithURL2(picImg, QDV::textValue(dic.value(QStringLiteral("image"))),
                                  platform::imageNamed("V3zhan0"));
    titleName->setText(QDV::textValue(dic.value(QStringLiteral("start_time"))));
    tapLab->setText(QDV::textValue(dic.value(QStringLiteral("title"))));
}
