/*
 * Builds a sample row whose texts are constant and whose picture is drawn at random in setViews.
 * All cells share one generator, so the pictures follow the order in which cells are created.
 */
#include "V3MessTableViewCell.h"

#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <QRandomGenerator>

using platform::Screen;

namespace {

QRandomGenerator &pictures()
{
    // Created on first use and seeded from the global generator, so runs differ unless
    // seedPictures is called.
    static QRandomGenerator generator(QRandomGenerator::global()->generate());
    return generator;
}

} // namespace

void V3MessTableViewCell::seedPictures(quint32 seed)
{
    // Affects only cells made afterwards; existing ones keep their picture.
    pictures().seed(seed);
}

V3MessTableViewCell::V3MessTableViewCell(Style style, const QString &reuseIdentifier,
                                         QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setViews();
}

void V3MessTableViewCell::setViews()
{
    // bounded(3) excludes 3, so the result is 0, 1 or 2; a 2 loads "V3zhan2".
    m_picture = int(pictures().bounded(3));
    picImg = new platform::ImageView(
        platform::imageNamed(QStringLiteral("V3zhan%1").arg(m_picture)), this);
    picImg->setObjectName("picImg");
    picImg->setGeometry(Screen::rect(0, 0, 320, 192));
    picImg->setContentMode(platform::ContentMode::ScaleAspectFill);

    titleName = new platform::Label(Screen::rect(0, 65, 320, 15), this);
    titleName->setObjectName("titleName");
    titleName->setText(QStringLiteral("\"剩女\"时代的爱情坚守"));
    titleName->setFontSize(18, true);
    titleName->setAlignment(Qt::AlignCenter);
    titleName->setTextColor(Qt::white);

    tapLab = new platform::Label(Screen::rect(0, 90, 320, 10), this);
    tapLab->setObjectName("tapLab");
    tapLab->setText(QStringLiteral("#视频/道行深厚/视力不够"));
    tapLab->setFontSize(12);
    tapLab->setAlignment(Qt::AlignCenter);
    tapLab->setTextColor(Qt::white);
}
