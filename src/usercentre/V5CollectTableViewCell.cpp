/*
 * Lays out one row of the collection list and fills it from a map of strings. The views are built
 * once, in the constructor, and setDic() overwrites the content of each of them, so a cell can be
 * reused for another row without clearing it first.
 */
#include "V5CollectTableViewCell.h"

#include "common/Extension.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

using platform::Screen;

V5CollectTableViewCell::V5CollectTableViewCell(Style style, const QString &reuseIdentifier,
                                               QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setViews();
}

void V5CollectTableViewCell::setViews()
{
    setBackgroundColor(QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    const qreal width = Screen::portraitSize().width();
    // The card starts 5 units down and is 125 high, which adds up to designHeight, 130; the strip
    // above it shows the cell's grey and separates the rows. It is created first so that the views
    // after it, its siblings, are painted on top.
    auto *card = new platform::View(
        QRect(0, qRound(Screen::w(5)), qRound(width), qRound(Screen::w(125))), this);
    card->setObjectName("card");
    card->setBackgroundColor(Qt::white);

    m_headImg = new platform::ImageView(this);
    m_headImg->setObjectName("headImg");
    m_headImg->setGeometry(Screen::rect(10, 20, 28, 28));
    // Half of the 28-unit side, which makes the picture round.
    m_headImg->setCornerRadius(Screen::w(14));
    m_headImg->setClipsToBounds(true);

    m_userName = new platform::Label(Screen::rect(45, 25, 250, 15), this);
    m_userName->setObjectName("userName");
    m_userName->setTextColor(Extension::colorWithHexString(QStringLiteral("#666666")));
    m_userName->setFontSize(14);

    m_updateTime = new platform::Label(Screen::rect(190, 25, 120, 15), this);
    m_updateTime->setObjectName("updateTime");
    m_updateTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_updateTime->setTextColor(Extension::colorWithHexString(QStringLiteral("#999999")));
    m_updateTime->setFontSize(14);

    m_imgView = new platform::ImageView(platform::imageNamed(QStringLiteral("abc")), this);
    m_imgView->setObjectName("imgView");
    m_imgView->setGeometry(Screen::rect(10, 60, 55, 55));

    m_content = new platform::Label(Screen::rect(75, 50, 240, 70), this);
    m_content->setObjectName("content");
    m_content->setTextColor(Extension::colorWithHexString(QStringLiteral("#666666")));
    m_content->setFontSize(14);
    // Zero lifts the limit on lines, so a long title wraps within the 70 units.
    m_content->setNumberOfLines(0);
}

// A missing key gives an empty text, never the text of the row shown before.
void V5CollectTableViewCell::setDic(const QVariantMap &dic)
{
    ImageLoader::setImage(m_headImg, dic.value(QStringLiteral("headportrait")).toString(),
                          platform::imageNamed(QStringLiteral("vy_defaultx")));
    m_userName->setText(dic.value(QStringLiteral("nickname")).toString());
    m_updateTime->setText(dic.value(QStringLiteral("time")).toString());
    ImageLoader::setImage(m_imgView, dic.value(QStringLiteral("image")).toString(),
                          platform::imageNamed(QStringLiteral("abc")));
    m_content->setText(dic.value(QStringLiteral("title")).toString());
}
