/*
 * Lays out a question row and sizes it to its text. setViews() places the widgets once with sample
 * content; setDic() then replaces the texts and moves the question and time labels to suit the
 * measured height. A list can ask heightForDic() for a row's height before any row exists, and
 * both ways go through contentHeight(), so the two results agree.
 */
#include "V3CourseTableViewCell.h"

#include "common/Extension.h"
#include "common/QDVText.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

using platform::Screen;

V3CourseTableViewCell::V3CourseTableViewCell(Style style, const QString &reuseIdentifier,
                                             QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setViews();
}

void V3CourseTableViewCell::setViews()
{
    headImg = new platform::ImageView(platform::imageNamed("vy_defaultx"), this);
    headImg->setObjectName("headImg");
    headImg->setGeometry(Screen::rect(10, 10, 36, 36));
    // Half of the 36-point side, which makes the square picture a circle once it is clipped.
    headImg->setCornerRadius(Screen::w(18));
    headImg->setClipsToBounds(true);

    nameLab = new platform::Label(Screen::rect(56, 18, 200, 20), this);
    nameLab->setObjectName("nameLab");
    nameLab->setText(QStringLiteral("不将就"));
    nameLab->setFontSize(16);
    nameLab->setTextColor(Extension::hex("#333333"));

    contentLab = new SpacedTextLabel(this);
    contentLab->setObjectName("contentLab");
    contentLab->setGeometry(Screen::rect(56, 40, 250, 30));
    contentLab->setText(
        QStringLiteral("人家日本公主吃太子妃做的便当，从小会让她懂得什么叫感恩，什么叫来之不易。"));
    contentLab->setFontSize(14);
    contentLab->setTextColor(Extension::hex("#666666"));

    timeLab = new platform::Label(this);
    timeLab->setObjectName("timeLab");
    // Has no size until setDic() places it, so a sample row shows no time.
    timeLab->setGeometry(0, 0, 0, 0);
    timeLab->setTextColor(Extension::hex("#999999"));
    timeLab->setFontSize(12);

    // Placed once: a taller row keeps it where a one-line row has it.
    line = new platform::View(this);
    line->setObjectName("line");
    // toAlignedRect() grows the half-point line to whole pixels. At scale 1 it spans 69.5 to 70
    // and becomes y 69, height 1, where plain rounding could lose it.
    line->setGeometry(QRectF(0, Screen::w(69.5), Screen::w(320), Screen::w(0.5)).toAlignedRect());
    line->setBackgroundColor(Extension::hex("#eaeaea"));
}

float V3CourseTableViewCell::heightForString(const QString &text, float fontSize, float width)
{
    return float(TextViewHeight::heightForString(text, fontSize, width));
}

// The single measure of the question's height. Changing the width here means changing the label's
// width of 250 in setDic() too, or the text wraps differently from what was measured.
float V3CourseTableViewCell::contentHeight(const QString &content)
{
    return TextViewHeight::spacedHeight(content, Screen::w(250), 5, 17);
}

qreal V3CourseTableViewCell::heightForDic(const QVariantMap &dic)
{
    // The 50 covers the 35 above the question and 15 below it. At scale 1 a text 40 high runs from
    // 35 to 75, the time from 75 to 85, and the row ends at 90.
    return contentHeight(QDV::textValue(dic.value(QStringLiteral("content")))) + Screen::w(50);
}

void V3CourseTableViewCell::setDic(const QVariantMap &dic)
{
    ImageLoader::setImageWithURL2(headImg,
                                  QDV::textValue(dic.value(QStringLiteral("headportrait"))),
                                  platform::imageNamed("vy_defaultx"));
    nameLab->setText(QDV::textValue(dic.value(QStringLiteral("nickname"))));

    const QString content = QDV::textValue(dic.value(QStringLiteral("content")));
    contentLab->setText(content);
    contentLab->setLineSpacing(Screen::w(5));
    const float c = contentHeight(content);
    // Replaces the sample position from setViews(): the top moves from 40 to 35 and the height
    // follows the text.
    contentLab->setGeometry(QRectF(Screen::w(56), Screen::w(35), Screen::w(250), c).toRect());

    timeLab->setText(QDV::textValue(dic.value(QStringLiteral("difftime"))));
    // 35 plain points, not scaled.
    timeLab->setGeometry(QRectF(Screen::w(56), c + 35, Screen::w(250), Screen::w(10)).toRect());

    // Must stay the same sum as in heightForDic(); otherwise the row and the space the list
    // reserves for it drift apart.
    resize(QSizeF(Screen::w(320), c + Screen::w(50)).toSize());
}
