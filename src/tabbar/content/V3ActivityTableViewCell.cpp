/*
 * Builds one list row from a full-width picture with a centred white title on it, then fills both
 * from a dictionary. The constructor lays the widgets out once, so setDic() can run again on a
 * reused row without creating anything.
 */
#include "V3ActivityTableViewCell.h"

#include "common/QDVText.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

using platform::Screen;

V3ActivityTableViewCell::V3ActivityTableViewCell(Style style, const QString &reuseIdentifier,
                                                 QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setViews();
}

void V3ActivityTableViewCell::setViews()
{
    picImg = new platform::ImageView(this);
    picImg->setObjectName("picImg");
    picImg->setGeometry(Screen::rect(0, 0, 320, 192));
    picImg->setContentMode(platform::ContentMode::ScaleAspectFill);

    // Made after the picture, so it stacks above it. Its middle, 85 + 7.5 = 92.5, sits just above
    // the middle of the 192-high picture.
    titleName = new platform::Label(Screen::rect(0, 85, 320, 15), this);
    titleName->setObjectName("titleName");
    titleName->setFontSize(16, true);
    titleName->setAlignment(Qt::AlignCenter);
    titleName->setTextColor(Qt::white);
}

void V3ActivityTableViewCell::setDic(const QVariantMap &dic)
{
    ImageLoader::setImageWithURL2(picImg, QDV::textValue(dic.value(QStringLiteral("image"))),
                                  platform::imageNamed("V3zhan0"));
    titleName->setText(QDV::textValue(dic.value(QStringLiteral("title"))));
}
