/*
 * Builds a host card and works out its height from the brief. The constructor lays out the views
 * through setViews with sample text. setDic later replaces the contents, places the brief and
 * resizes the card. heightForDic gives a list the matching row height beforehand, so the two share
 * contentHeight and must use the same margins.
 */
#include "V3playerTableViewCell.h"

#include "common/Extension.h"
#include "common/QDVText.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

using platform::Screen;

V3playerTableViewCell::V3playerTableViewCell(Style style, const QString &reuseIdentifier,
                                             QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setViews();
}

QString V3playerTableViewCell::sampleName()
{
    return QStringLiteral("主持人");
}

QString V3playerTableViewCell::sampleLabel()
{
    return QStringLiteral("＃ 心理专家 丰富的人生阅历＃");
}

// Run once, from the constructor: another call would create a second set of child views and point
// the members at them.
void V3playerTableViewCell::setViews()
{
    const int width = qRound(Screen::w(320));
    resize(width, int(defaultHeight));

    headImg = new platform::ImageView(this);
    headImg->setObjectName("headImg");
    headImg->setGeometry(Screen::rect(127, 18, 56, 56));
    // Half of the 56 side, so the clipped picture is a circle.
    headImg->setCornerRadius(Screen::w(28));
    headImg->setClipsToBounds(true);
    headImg->setImage(platform::imageNamed("vy_defaultx"));

    NameLab
        = new platform::Label(QRect(0, qRound(Screen::w(87)), width, qRound(Screen::w(15))), this);
    NameLab->setObjectName("NameLab");
    NameLab->setAlignment(Qt::AlignCenter);
    NameLab->setFontSize(16);
    NameLab->setTextColor(Extension::hex("#333333"));
    NameLab->setText(sampleName());

    BiaoLab
        = new platform::Label(QRect(0, qRound(Screen::w(111)), width, qRound(Screen::w(10))), this);
    BiaoLab->setObjectName("BiaoLab");
    BiaoLab->setAlignment(Qt::AlignCenter);
    BiaoLab->setFontSize(14);
    BiaoLab->setTextColor(Extension::hex("#999999"));
    BiaoLab->setText(sampleLabel());

    // The brief gets no geometry or text here; setDic supplies both.
    content = new SpacedTextLabel(this);
    content->setObjectName("content");
    content->setFontSize(14);
    content->setTextColor(Extension::hex("#999999"));
    content->setLineSpacing(8);
}

bool V3playerTableViewCell::fills(const QVariantMap &details)
{
    const QVariant video = details.value(QStringLiteral("video"));
    // The type is tested first because toString would turn a number such as 5 into the non-empty
    // text "5".
    return video.typeId() == QMetaType::QString && !video.toString().isEmpty();
}

qreal V3playerTableViewCell::heightForString(const QString &text, qreal fontSize, qreal width)
{
    return TextViewHeight::heightForString(text, fontSize, width);
}

// The width of 300 is the one setDic gives the brief, so change both together.
qreal V3playerTableViewCell::contentHeight(const QString &brief)
{
    return TextViewHeight::spacedHeight(brief, Screen::w(300), 8, 17);
}

qreal V3playerTableViewCell::heightForDic(const QVariantMap &details)
{
    if (!fills(details))
        return defaultHeight;
    // 130 is the brief's top at 128 plus 2 beneath it, as in setDic.
    return contentHeight(QDV::textValue(details.value(QStringLiteral("brief")))) + Screen::w(130);
}

// Does not consult fills itself. A caller should test that first, since heightForDic answers 44
// for details that do not fill the card while this resizes it to the brief regardless.
void V3playerTableViewCell::setDic(const QVariantMap &details)
{
    ImageLoader::setImageWithURL2(headImg, QDV::textValue(details.value("headportrait")),
                                  platform::imageNamed("vy_defaultx"));
    NameLab->setText(QDV::textValue(details.value(QStringLiteral("nickname"))));
    BiaoLab->setText(QDV::textValue(details.value(QStringLiteral("label"))));
    const QString brief = QDV::textValue(details.value(QStringLiteral("brief")));
    content->setText(brief);
    const qreal h = contentHeight(brief);
    content->setGeometry(QRectF(Screen::w(10), Screen::w(128), Screen::w(300), h).toRect());
    resize(qRound(Screen::w(320)), qRound(h + Screen::w(130)));
}
