/*
 * Builds, fills and measures the parts that comment rows share. The build routines create the
 * content parts hidden or with empty frames; showText() and showVoice() then switch the row
 * between its two forms, each setting the visibility of both forms' parts because a reused row may
 * have shown the other one before. A tap on the balloon goes through playreCom() to the shared
 * player, and the player's callbacks and clean() bring the still icon back.
 */
#include "CommentRowCell.h"

#include "common/Extension.h"
#include "common/QDVText.h"
#include "feed/voice/TaviPlayViewController.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/StretchImageView.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QCache>
#include <cmath>

using platform::Screen;

std::optional<CommentRowCell::Kind> CommentRowCell::kindOf(const QVariantMap &dic)
{
    switch (QDV::integerValue(dic.value(QStringLiteral("type")))) {
    case 1:
        return Kind::Text;
    case 2:
        return Kind::Voice;
    default:
        return std::nullopt;
    }
}

float CommentRowCell::heightForString(const QString &text, float fontSize, float width)
{
    return float(TextViewHeight::heightForString(text, fontSize, width));
}

float CommentRowCell::textHeight(const QString &text)
{
    // A list measures each row once, and the row measures the same text again when it is
    // filled on its way into sight: the last texts measured are kept, up to about a
    // megabyte of text, and forgotten when the screen's scale changes.
    static QCache<QString, float> measured(512 * 1024);
    static qreal measuredAt = 0;
    const qreal k = Screen::designScale();
    // The height is worked out from Screen::w() values, so it holds only for the scale it was
    // measured at. measuredAt starts at 0, so the first call normally just clears an empty cache.
    if (k != measuredAt) {
        measured.clear();
        measuredAt = k;
    }
    if (const float *known = measured.object(text))
        return *known;
    const float height
        = TextViewHeight::spacedHeight(text, Screen::w(250), Screen::w(5), Screen::w(17));
    // The cost is the text's length in two-byte characters: with a limit of 524288, about 2600
    // texts of 200 characters fit. An empty text still costs 1. The cache owns the new float and
    // deletes it at once if a text exceeds the whole limit, which is why the local height is
    // returned and not the cached one.
    measured.insert(text, new float(height), qMax<qsizetype>(1, text.size()));
    return height;
}

CommentRowCell::CommentRowCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{ }

void CommentRowCell::buildHead(const QRectF &frame)
{
    headView = new platform::ImageView(platform::imageNamed(QStringLiteral("vy_default")), this);
    headView->setObjectName("headView");
    headView->setGeometry(Screen::rect(frame.x(), frame.y(), frame.width(), frame.height()));
    headView->setCornerRadius(Screen::w(18));
    headView->setClipsToBounds(true);
    platform::ViewHelpers::setUserInteractionEnabled(headView, true);
}

void CommentRowCell::buildContent()
{
    content = new SpacedTextLabel(this);
    content->setObjectName("content");
    content->setGeometry(0, 0, 0, 0);
    content->hide();
    content->setTextColor(Extension::hex("#666666"));
    content->setFontSize(14);
}

// The icon is a child of the balloon and disappears with it, so soundImg must be made first. The
// seconds label is a child of the row and has to be shown and hidden on its own.
void CommentRowCell::buildBalloon(const QString &iconName, qreal secondsFontSize)
{
    soundImg = new StretchImageView(this);
    soundImg->setObjectName("soundImg");
    soundImg->setGeometry(0, 0, 0, 0);
    soundImg->hide();
    soundImg->setTapHandler([this] { playreCom(); });

    bofang = new platform::ImageView(platform::imageNamed(iconName), soundImg);
    bofang->setObjectName("bofang");
    bofang->setGeometry(Screen::rect(10, 8, 14, 14));
    bofang->hide();
    // The shared player shows every row's still icon again whenever a row takes the clip.
    TaviPlayViewController::observeStopImg(bofang);

    timeLab = new platform::Label(this);
    timeLab->setObjectName("timeLab");
    timeLab->setGeometry(0, 0, 0, 0);
    timeLab->hide();
    timeLab->setTextColor(Extension::hex("#999999"));
    timeLab->setFontSize(secondsFontSize);
    timeLab->setText(QStringLiteral("13s"));
}

void CommentRowCell::buildDot()
{
    circle = new platform::Label(this);
    circle->setObjectName("circle");
    // Unlike the other voice parts the dot is not hidden here; its empty frame keeps it out of
    // sight until showVoice() places it.
    circle->setGeometry(0, 0, 0, 0);
    circle->setBackgroundColor(QColor::fromRgbF(0.95f, 0.34f, 0.44f));
    circle->setCornerRadius(Screen::w(4));
}

void CommentRowCell::loadHead(const QVariantMap &dic)
{
    ImageLoader::setImageWithURL2(headView,
                                  QDV::textValue(dic.value(QStringLiteral("headportrait"))),
                                  platform::imageNamed(QStringLiteral("vy_defaultx")));
}

void CommentRowCell::showText(const QString &text, const QRectF &frame)
{
    // The shared player's views belong to the clip this row showed before, not to this text.
    TaviPlayViewController::takeBack(soundImg);
    content->show();
    soundImg->hide();
    bofang->hide();
    circle->hide();
    timeLab->hide();
    content->setText(text);
    content->setLineSpacing(Screen::w(5));
    content->setGeometry(frame.toRect());
}

void CommentRowCell::showVoice(const QVariantMap &dic, const QRectF &balloon, const QRectF &seconds,
                               const QRectF &dot)
{
    const QString url = QDV::textValue(dic.value(QStringLiteral("voice")));
    // Another clip: the spinner or animation lent for the previous one leaves with it.
    if (url != soundUrl)
        TaviPlayViewController::takeBack(soundImg);
    content->hide();
    soundImg->show();
    bofang->show();
    // Stored only after the comparison above, which needs the previous clip's address. A row
    // filled again with the same clip keeps the views the player lent it.
    soundUrl = url;
    circle->show();
    timeLab->show();
    timeLab->setText(QDV::textValue(dic.value(QStringLiteral("voice_time"))) + QLatin1Char('"'));

    const QImage speak = platform::imageNamed(QStringLiteral("V3speak"));
    const QSizeF size = speak.deviceIndependentSize();
    // Both numbers are rounded down to whole points: a 45 x 31 picture gives 31 (from 31.5) and 24
    // (from 24.8).
    soundImg->setImage(speak, int(std::floor(size.width() * 0.7)),
                       int(std::floor(size.height() * 0.8)));
    soundImg->setGeometry(balloon.toRect());
    timeLab->setGeometry(seconds.toRect());
    circle->setGeometry(dot.toRect());
}

void CommentRowCell::setFrameHeight(qreal height)
{
    // The exact height is kept for frameHeight(), while the widget takes whole points: 87.4 is
    // remembered as 87.4 and resizes the row to 87.
    m_frameHeight = height;
    resize(Screen::portraitSize().width(), qRound(height));
}

void CommentRowCell::playreCom()
{
    TaviPlayViewController::share()->toggleRow(this, soundImg, bofang, soundUrl);
}

void CommentRowCell::audioPlayerDidFinish(platform::AudioPlayer *)
{
    bofang->show();
}

void CommentRowCell::stopGif()
{
    bofang->show();
}

void CommentRowCell::clean()
{
    // This only clears the icon's own hidden flag; while the balloon is hidden, the icon stays
    // unseen with it.
    bofang->show();
    // isHidden() asks about the part's own flag. isVisible() would also be false whenever the row
    // itself is off screen, and the part would then be left to reappear with the row.
    if (!content->isHidden())
        content->hide();
    if (!soundImg->isHidden()) {
        soundImg->hide();
        timeLab->hide();
    }
}
