/*
 * Lays out a message row around one measured number, the height of its title. heightForDic, which
 * needs no cell, and setDic both take it from titleHeight, so the height reported for a row and
 * the one the cell gives itself agree; a change to the margins has to be made in both.
 */
#include "V5MessTableViewCell.h"

#include "common/Extension.h"
#include "common/QDV.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

using platform::Screen;

V5MessTableViewCell::V5MessTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : platform::TableViewCell(Style::Default, reuseIdentifier, parent)
{
    setviews();
}

void V5MessTableViewCell::setviews()
{
    const int width = Screen::portraitSize().width();
    m_line = new platform::Label(contentView());
    m_line->setObjectName("line");
    // At least one pixel, since a scaled unit below 1 would be cut to 0 and the line would vanish.
    m_line->setGeometry(0, 0, width, qMax(1, int(Screen::w(1))));
    m_line->setBackgroundColor(Extension::colorWithHexString("#eaeaea"));

    // Centred at 28 units, level with the middle of the head picture (10 + 18).
    m_circle = new platform::Label(Screen::rect(3, 26, 4, 4), contentView());
    m_circle->setObjectName("circle");
    m_circle->setBackgroundColor(Extension::colorWithHexString("#f25771"));
    m_circle->setCornerRadius(Screen::w(2));

    m_headImg = new platform::ImageView(platform::imageNamed("V5log"), contentView());
    m_headImg->setObjectName("headImg");
    m_headImg->setGeometry(Screen::rect(10, 10, 36, 36));
    m_headImg->setCornerRadius(Screen::w(18));
    m_headImg->setClipsToBounds(true);

    // Drawn as it is measured: any number of lines broken at any character, 3 units apart.
    m_content = new SpacedTextLabel(contentView());
    m_content->setObjectName("content");
    m_content->setTextColor(Extension::colorWithHexString("#666666"));
    m_content->setFontSize(14);
    m_content->setLineSpacing(Screen::w(3));

    m_updateTime = new platform::Label(contentView());
    m_updateTime->setObjectName("updateTime");
    m_updateTime->setTextColor(Extension::colorWithHexString("#999999"));
    m_updateTime->setFontSize(12);
}

qreal V5MessTableViewCell::heightForString(const QString &text, qreal fontSize, qreal width)
{
    return TextViewHeight::heightForString(text, fontSize, width);
}

// Counts lines from the measured height, taking 33 units for the first and 17 for each further
// one. At one point per unit a height of 67 means (67 - 33) / 17 = 2 further lines, so the result
// is 67 + 2 * 3 = 73.
qreal V5MessTableViewCell::titleHeight(const QString &title)
{
    const qreal h = heightForString(title, 14, Screen::w(250));
    // Three units of line spacing for every line past the first.
    return float(h + ((h - Screen::w(33)) / Screen::w(17)) * Screen::w(3));
}

qreal V5MessTableViewCell::heightForDic(const QVariantMap &dic)
{
    return titleHeight(dic.value("title").toString()) + Screen::w(30);
}

void V5MessTableViewCell::setDic(const QVariantMap &dic)
{
    m_circle->setVisible(QDV::integerValue(dic.value("isready")) == 0);
    m_updateTime->setText(dic.value("time").toString());
    const QString title = dic.value("title").toString();
    m_content->setText(title);
    const qreal h = titleHeight(title);
    const int width = Screen::portraitSize().width();
    m_content->setGeometry(QRectF(Screen::w(56), Screen::w(10), Screen::w(250), h).toRect());
    // The time line is 10 units high; its text overflows it evenly, as a label's does.
    const qreal timeHeight = qMax(Screen::w(10), m_updateTime->sizeThatFits(0).height() * 1.0);
    // At one point per unit and h = 73, the time is centred at 88, the line sits at 102 and the
    // cell ends at 103, the 30 units past h that heightForDic adds.
    const qreal timeCentre = h + Screen::w(15);
    m_updateTime->setGeometry(
        QRectF(Screen::w(56), timeCentre - timeHeight / 2, Screen::w(250), timeHeight).toRect());
    m_line->setGeometry(QRectF(0, h + Screen::w(29), width, Screen::w(1)).toRect());
    setGeometry(QRectF(0, 0, width, h + Screen::w(30)).toRect());
}
