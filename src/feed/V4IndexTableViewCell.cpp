#include "V4IndexTableViewCell.h"

#include "common/Extension.h"
#include "common/ui/ImageLoader.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QFontMetricsF>

using platform::Screen;

V4IndexTableViewCell::V4IndexTableViewCell(Style style, const QString &reuseIdentifier,
                                           QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setViews();
}

void V4IndexTableViewCell::setViews()
{
    headImg = new platform::ImageView(platform::imageNamed("vy_defaultx"), this);
    headImg->setObjectName("headImg");
    headImg->setGeometry(Screen::rect(10, 10, 40, 40));
    headImg->setBorder(Screen::w(1), Extension::colorWithHexString("#f25771"));
    headImg->setCornerRadius(Screen::w(20));
    headImg->setClipsToBounds(true);

    titleName = new platform::Label(Screen::rect(55, 15, 200, 15), this);
    titleName->setObjectName("titleName");
    titleName->setText("Velmora猫");
    titleName->setTextColor(Extension::colorWithHexString("#333333"));
    titleName->setFontSize(14);

    tapLab = new platform::Label(Screen::rect(55, 33, 200, 10), this);
    tapLab->setObjectName("tapLab");
    tapLab->setTextColor(Extension::colorWithHexString("#999999"));
    tapLab->setFontSize(12);
    tapLab->setText("#猫宠#");

    bgImg = new platform::ImageView(this);
    bgImg->setObjectName("bgImg");
    bgImg->setGeometry(Screen::rect(0, 60, 320, 225));
    bgImg->setContentMode(platform::ContentMode::ScaleToFill);

    // The veil darkens the cover so the white title stays readable on any picture. Black at
    // a fifth of full strength, painted as its colour: an opacity effect would render the
    // veil into a fresh picture at every paint of every row.
    auto *veil = new platform::View(bgImg->rect(), bgImg);
    veil->setObjectName("veil");
    veil->setBackgroundColor(QColor(0, 0, 0, qRound(0.2 * 255)));
    platform::ViewHelpers::setUserInteractionEnabled(veil, false);

    videoTitle = new platform::Label(Screen::rect(0, 140, 320, 20), this);
    videoTitle->setObjectName("videoTitle");
    videoTitle->setAlignment(Qt::AlignCenter);
    videoTitle->setFontSize(18);

    tipLab = new platform::Label(Screen::rect(0, 170, 320, 15), this);
    tipLab->setObjectName("tipLab");
    tipLab->setAlignment(Qt::AlignCenter);
    tipLab->setFontSize(14);

    auto *strip = new platform::View(Screen::rect(0, 285, 320, 10), this);
    strip->setObjectName("separatorStrip");
    strip->setBackgroundColor(QColor::fromRgbF(0.95f, 0.95f, 0.95f));
}

void V4IndexTableViewCell::setDic(const QVariantMap &dic)
{
    videoTitle->setTextColor(Qt::white);
    tipLab->setTextColor(Qt::white);
    videoTitle->setText(dic.value("title").toString());
    tipLab->setText(
        QStringLiteral("—— %1 | %2 ——")
            .arg(lengthText(dic.value("duration").toLongLong()), dic.value("dlabel").toString()));
    ImageLoader::setImage(headImg, dic.value("headportrait").toString(),
                          platform::imageNamed("vy_defaultx"));
    titleName->setText(dic.value("nickname").toString());
    tapLab->setText(dic.value("label").toString());
    ImageLoader::setImage(bgImg, dic.value("image").toString(), platform::imageNamed("abc"));
}

qreal V4IndexTableViewCell::heightForString(const QString &text, qreal fontSize, qreal width)
{
    const QFontMetricsF metrics(platform::ViewHelpers::systemFont(fontSize));
    return metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap | Qt::AlignLeft, text)
        .height();
}

QString V4IndexTableViewCell::lengthText(qint64 seconds)
{
    return QStringLiteral("%1'%2\"").arg(seconds / 60).arg(seconds % 60);
}
