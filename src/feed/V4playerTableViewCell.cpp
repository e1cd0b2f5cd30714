/*
 * Lays out one comment row whose height follows its text. The text is measured at a fixed wrap
 * width, the measured height is stretched for line spacing, and from that one number come the
 * text's frame, the dark panel and the cell's own size. The same arithmetic is available without a
 * cell through heightForDic(), and the two have to stay equal. The voice views hang on a shared
 * stop notification and on the clip player, which switch the idle speaker icon.
 */
#include "V4playerTableViewCell.h"

#include "feed/voice/TaviPlayViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace {

const QString stopImg = QStringLiteral("StopImg");

// Scales first and rounds last, so rounding errors are not multiplied by the scale.
QRect scaled(double x, double y, double width, double height, double s)
{
    return QRectF(x * s, y * s, width * s, height * s).toRect();
}

} // namespace

V4playerTableViewCell::V4playerTableViewCell(Style style, const QString &reuseIdentifier,
                                             QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setViews();
}

V4playerTableViewCell::~V4playerTableViewCell()
{
    // The observer's function captures `this`; left registered, it would be called on a destroyed
    // cell.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void V4playerTableViewCell::setViews()
{
    contentLab = new platform::Label(this);
    contentLab->setObjectName("contentLab");
    // Black at 0.2 painted as a colour, so the panel needs no fresh picture per frame.
    contentLab->setBackgroundColor(QColor(0, 0, 0, qRound(0.2 * 255)));
    // Stretchx is still 0 at this point, so the corners stay square until setDic() sets the radius
    // again with the real scale.
    contentLab->setCornerRadius(4 * Stretchx);

    // One post of this notification reaches every living row, not just the one that is playing.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, stopImg, [this](const platform::Notification &) { stopGif(); });

    setBackgroundColor(Qt::transparent);

    headView = new platform::ImageView(platform::imageNamed("vy_default"), this);
    headView->setObjectName("headView");
    headView->setClipsToBounds(true);

    username = new platform::Label(this);
    username->setObjectName("username");
    username->setTextColor(Qt::white);
    username->setFontSize(14);

    content = new SpacedTextLabel(this);
    content->setObjectName("content");
    content->setGeometry(0, 0, 0, 0);
    content->hide();
    content->setTextColor(Qt::white);
    content->setFontSize(14);

    soundImg = new platform::ImageView(this);
    soundImg->setObjectName("soundImg");
    soundImg->setGeometry(0, 0, 0, 0);
    soundImg->setTapHandler([this] { playreCom(); });
    soundImg->hide();

    // A child of soundImg, so it can be seen only while the sound button itself is shown.
    bofang = new platform::ImageView(platform::imageNamed("bofang3"), soundImg);
    bofang->setObjectName("bofang");
    bofang->hide();

    timeLab = new platform::Label(this);
    timeLab->setObjectName("timeLab");
    timeLab->setGeometry(0, 0, 0, 0);
    timeLab->hide();
    timeLab->setTextColor(Qt::white);
    timeLab->setFontSize(10);
    timeLab->setText(QStringLiteral("13s"));

    circle = new platform::Label(this);
    circle->setObjectName("circle");
    circle->setCornerRadius(3 * Stretchx);
    circle->setBackgroundColor(QColor::fromRgbF(0.95f, 0.34f, 0.44f, 1.0f));
}

double V4playerTableViewCell::stretch()
{
    const QRect screen = platform::Screen::bounds();
    // A screen of 667 by 375 gives 375 / 320, about 1.17, while one of 375 by 667 gives 1.
    return screen.width() > 500 ? screen.height() / 320.0 : 1.0;
}

float V4playerTableViewCell::textHeight(float measured, double s)
{
    // The line spacing of 5 for every 17 of measured height past the first line's 33.
    const double t = (measured - 33 * s) / (17 * s);
    // With s = 1, a measured 33 gives t = 0 and stays 33; a measured 50 gives t = 1 and becomes
    // 55. A value below 33 makes t negative and the result smaller than the measured height.
    return float(measured + s * (t * 5));
}

float V4playerTableViewCell::heightForString(const QString &text, float fontSize, float width)
{
    return float(TextViewHeight::heightForString(text, fontSize, width));
}

qreal V4playerTableViewCell::heightForDic(const QVariantMap &dic)
{
    const double s = stretch();
    // The wrap width and font size have to match those in setDic(), or the reported row height
    // would differ from the laid out one.
    const float measured = heightForString(dic.value("content").toString(), 14, float(250 * s));
    return textHeight(measured, s) + 20 * s;
}

void V4playerTableViewCell::setDic(const QVariantMap &dic)
{
    const double s = stretch();
    // The scale is taken anew for every fill, so a reused row follows a screen that has turned
    // since.
    Stretchx = s;
    contentLab->setCornerRadius(4 * s);
    headView->setGeometry(scaled(15, 10, 30, 30, s));
    headView->setCornerRadius(15 * s);
    username->setGeometry(scaled(60, 10, 250, 15, s));
    bofang->setGeometry(scaled(8, 5, 10, 10, s));
    userid = dic.value("user_id").toString();

    ImageLoader::setImageWithURL2(headView, dic.value("headportrait").toString(),
                                  platform::imageNamed("vy_defaultx"));

    username->setText(dic.value("cname").toString());
    comment_id = dic.value("comment_id").toString();

    // Sets the visible state outright, because clean() may have hidden the text or shown the
    // speaker icon on a reused row.
    content->show();
    soundImg->hide();
    bofang->hide();
    circle->hide();
    timeLab->hide();

    const QString text = dic.value("content").toString();
    content->setText(text);
    content->setLineSpacing(5 * s);

    const float measured = heightForString(text, 14, float(250 * s));
    const float height = textHeight(measured, s);
    // Text, panel and cell share one lower edge. With s = 1 and a height of 33, the text runs from
    // 20 to 53, the panel from 5 over 48 to 53, and the cell is 53 high.
    content->setGeometry(QRectF(60 * s, 20 * s, 250 * s, height).toRect());
    contentLab->setGeometry(QRectF(10 * s, 5 * s, 300 * s, height + 15 * s).toRect());
    resize(QSizeF(320 * s, height + 20 * s).toSize());
}

void V4playerTableViewCell::playreCom()
{
    // Nothing gives a row of this list a clip; without one there is nothing to toggle.
    if (soundUrl.isEmpty())
        return;
    TaviPlayViewController::share()->toggleRow(this, soundImg, bofang, soundUrl);
}

void V4playerTableViewCell::audioPlayerDidFinish(platform::AudioPlayer *)
{
    bofang->show();
}

void V4playerTableViewCell::stopGif()
{
    // Brings the idle icon back when a stop is announced, just as audioPlayerDidFinish() does when
    // the clip ends by itself.
    bofang->show();
}

void V4playerTableViewCell::clean()
{
    bofang->show();
    // isHidden() reads the widget's own flag, so the test also works while the row or its table is
    // off screen.
    if (!content->isHidden())
        content->hide();
    if (!soundImg->isHidden()) {
        soundImg->hide();
        timeLab->hide();
    }
}
