/*
 * Builds the views of a feed row once and refills them for each video the row is reused for. Every
 * picture takes the same path: a fitted placeholder at once, then the loaded picture, fitted to
 * the view, if the view still wants that address. The address is kept as a property on the image
 * view itself, so the two pictures of a row are tracked apart. Placeholders are scaled once and
 * shared by all rows through a static table.
 */
#include "V4IndexTableViewCell.h"

#include "common/Extension.h"
#include "common/QDV.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPointer>

using platform::Screen;

namespace {
const char *const kPictureURL = "feedPictureURL";
} // namespace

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
    // A fifth of 255 is an alpha of 51.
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
    // A duration of 185 with the label "cats" reads —— 3'5" | cats ——.
    tipLab->setText(QStringLiteral("—— %1 | %2 ——")
                        .arg(lengthText(QDV::integerValue(dic.value("duration"))),
                             dic.value("dlabel").toString()));
    showPicture(headImg, dic.value("headportrait").toString(), "vy_defaultx");
    titleName->setText(dic.value("nickname").toString());
    tapLab->setText(dic.value("label").toString());
    showPicture(bgImg, dic.value("image").toString(), "abc");
}

void V4IndexTableViewCell::showPicture(platform::ImageView *view, const QString &url,
                                       const QString &placeholder)
{
    // Set before the load starts, so a reused row does not keep the previous video's picture while
    // the new one is on its way or after it fails.
    view->setImage(placeholderFor(placeholder, view));
    // A reused row asks for its new address; a late picture of the old one is not shown.
    view->setProperty(kPictureURL, url);
    // The callback may come after the view is gone; the guarded pointer then reads null.
    QPointer<platform::ImageView> target(view);
    ImageLoader::shared().load(
        url, view->size() * Screen::scale(), view, [target, url](const QImage &image) {
            // The pointer is tested first because the property is read through it. A null image
            // leaves the placeholder standing.
            if (!target || image.isNull() || target->property(kPictureURL).toString() != url)
                return;
            target->setImage(fitted(image, target));
        });
}

QImage V4IndexTableViewCell::fitted(const QImage &image, const QWidget *view)
{
    // A view without a size gives nothing to scale to, so the picture passes through unchanged.
    if (image.isNull() || view->size().isEmpty())
        return image;
    const qreal ratio = view->devicePixelRatioF();
    // A view of 40 by 40 at a ratio of 2 needs 80 by 80 pixels.
    const QSize pixels = (QSizeF(view->size()) * ratio).toSize();
    // Both must match: the right pixels under another ratio would still be painted at the wrong
    // size.
    if (image.size() == pixels && qFuzzyCompare(image.devicePixelRatio(), ratio))
        return image;
    // The aspect ratio is given up on purpose here: the result fills the view exactly, as the
    // cover's ScaleToFill mode does.
    QImage out = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The ratio makes those 80 pixels count as 40 units when painted.
    out.setDevicePixelRatio(ratio);
    return out;
}

QImage V4IndexTableViewCell::placeholderFor(const QString &name, const QWidget *view)
{
    // The two placeholders are shown at two sizes: each is fitted once.
    static QHash<QString, QImage> fittedNames;
    // Size and ratio belong to the key because the fitted result depends on them; the name alone
    // would hand one view a picture made for another.
    const QString key = QStringLiteral("%1@%2x%3@%4")
                            .arg(name)
                            .arg(view->width())
                            .arg(view->height())
                            .arg(view->devicePixelRatioF());
    auto it = fittedNames.find(key);
    if (it == fittedNames.end())
        it = fittedNames.insert(key, fitted(platform::imageNamed(name), view));
    // Returns a copy, which is cheap because QImage shares its pixels until one side writes.
    return *it;
}

qreal V4IndexTableViewCell::heightForString(const QString &text, qreal fontSize, qreal width)
{
    // The height of 1e9 stands for no limit, so only the width makes the text wrap.
    const QFontMetricsF metrics(platform::ViewHelpers::systemFont(fontSize));
    return metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap | Qt::AlignLeft, text)
        .height();
}

QString V4IndexTableViewCell::lengthText(qint64 seconds)
{
    // The seconds are not padded: 60 gives 1'0" and 59 gives 0'59".
    return QStringLiteral("%1'%2\"").arg(seconds / 60).arg(seconds % 60);
}
