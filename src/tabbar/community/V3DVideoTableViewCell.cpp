/*
 * Shows one question as a picture, a name, a text of variable height and an age line. The
 * constructor creates the subviews once, and each setDic() refills them and moves the text and
 * time to fit the measured text. setDic() and heightForDic() both start from textHeight(), so the
 * height a list asks for in advance and the frame the row takes agree; a change to one needs the
 * same change in the other.
 */
#include "V3DVideoTableViewCell.h"

#include "CommentRowCell.h"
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

V3DVideoTableViewCell::V3DVideoTableViewCell(Style style, const QString &reuseIdentifier,
                                             QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setViews();
}

void V3DVideoTableViewCell::setViews()
{
    setBackgroundColor(Qt::transparent);

    line = new platform::View(this);
    line->setObjectName("line");
    // toAlignedRect() takes the smallest whole rectangle around this one, so a scaled height of
    // 0.4 still gives a line one pixel high, where rounding would give 0.
    line->setGeometry(QRectF(0, 0, Screen::w(320), Screen::w(0.8)).toAlignedRect());
    line->setBackgroundColor(Extension::hex("#f2f2f2"));

    headImg = new platform::ImageView(this);
    headImg->setObjectName("headImg");
    headImg->setGeometry(Screen::rect(10, 10, 36, 36));
    // Half of the 36-point side, which makes the picture a circle; the clipping below is what cuts
    // the image's corners off.
    headImg->setCornerRadius(Screen::w(18));
    headImg->setClipsToBounds(true);

    nameLab = new platform::Label(Screen::rect(56, 18, 200, 20), this);
    nameLab->setObjectName("nameLab");
    nameLab->setFontSize(16);
    nameLab->setTextColor(Extension::hex("#333333"));

    contentLab = new SpacedTextLabel(this);
    contentLab->setObjectName("contentLab");
    // Only a starting frame: setDic() replaces it once the text is known. The time label gets its
    // first frame there.
    contentLab->setGeometry(Screen::rect(56, 40, 250, 30));
    contentLab->setFontSize(14);
    contentLab->setTextColor(Extension::hex("#666666"));

    timeLab = new platform::Label(this);
    timeLab->setObjectName("timeLab");
    timeLab->setTextColor(Extension::hex("#999999"));
    timeLab->setFontSize(12);
}

float V3DVideoTableViewCell::heightForString(const QString &text, float fontSize, float width)
{
    return float(TextViewHeight::heightForString(text, fontSize, width));
}

float V3DVideoTableViewCell::textHeight(const QString &content)
{
    // The same measure as the other comment rows, and the same remembered texts.
    return CommentRowCell::textHeight(content);
}

qreal V3DVideoTableViewCell::heightForDic(const QVariantMap &dic)
{
    // The 50 points beside the text are 35 above it and 15 below, where the time line sits.
    return textHeight(QDV::textValue(dic.value(QStringLiteral("content")))) + Screen::w(50);
}

void V3DVideoTableViewCell::setDic(const QVariantMap &dic)
{
    // Server texts are shown as plain text, and a missing value as nothing.
    ImageLoader::setImage(headImg, QDV::textValue(dic.value(QStringLiteral("headportrait"))),
                          platform::imageNamed("vy_defaultx"));
    nameLab->setText(QDV::textValue(dic.value(QStringLiteral("nickname"))));

    const QString content = QDV::textValue(dic.value(QStringLiteral("content")));
    contentLab->setText(content);
    contentLab->setLineSpacing(Screen::w(5));
    // With unscaled lengths and a text 34 high, the text runs from 35 to 69, the time from 69 to
    // 79, and the row ends at 84.
    const float r = textHeight(content);
    contentLab->setGeometry(QRectF(Screen::w(56), Screen::w(35), Screen::w(250), r).toRect());

    timeLab->setText(QDV::textValue(dic.value(QStringLiteral("difftime"))));
    // The time's top is 35 plain points below the text's height.
    timeLab->setGeometry(QRectF(Screen::w(56), r + 35, Screen::w(250), Screen::w(10)).toRect());

    resize(QSizeF(Screen::bounds().width(), r + Screen::w(50)).toSize());
}
