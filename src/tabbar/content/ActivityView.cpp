/*
 * Turns one activity record into a single scrolling column of widgets. build() places the parts in
 * design units, measures the two long texts with textHeight(), and moves each part below a text
 * down by the heights measured so far. Labels take their record values through text(), so build()
 * itself does not check them. The returned ActivityView points at parts that stay children of the
 * scroll view's content and live no longer than it does.
 */
#include "ActivityView.h"

#include "common/Extension.h"
#include "common/QDVText.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <QWidget>

using platform::Screen;

namespace {

// A design rectangle whose top and height may carry lengths already in points.
QRect frame(qreal x, qreal y, qreal width, qreal height, qreal extraY = 0, qreal extraH = 0)
{
    // Only the design values are scaled; the extras are added afterwards because measured text
    // heights are already in points. With k = 2, y = 415 and extraY = 100 the top is 930, where
    // scaling the extra as well would give 1030.
    const qreal k = Screen::designScale();
    return QRect(qRound(x * k), qRound(y * k + extraY), qRound(width * k),
                 qRound(height * k + extraH));
}

// The parent owns the label; the pointer is returned so that build() can name it in the same
// statement.
platform::Label *label(QWidget *parent, const QRect &rect, const QString &text, qreal fontSize,
                       const QString &colour, bool centred = false, bool bold = false)
{
    auto *label = new platform::Label(rect, parent);
    label->setText(text);
    label->setFontSize(fontSize, bold);
    label->setTextColor(Extension::colorWithHexString(colour));
    if (centred)
        label->setAlignment(Qt::AlignCenter);
    return label;
}

// The rectangle must already have its final height, which build() supplies from h1 or h2.
SpacedTextLabel *spacedText(QWidget *parent, const QRect &rect, const QString &text)
{
    auto *label = new SpacedTextLabel(parent);
    label->setGeometry(rect);
    label->setFontSize(14);
    label->setTextColor(Extension::colorWithHexString("#666666"));
    label->setLineSpacing(Screen::w(5));
    label->setText(text);
    return label;
}

// A missing key reaches QDV::textValue() as an invalid QVariant, so callers need no test for it.
QString text(const QVariantMap &record, const char *key)
{
    return QDV::textValue(record.value(QLatin1String(key)));
}

} // namespace

float ActivityView::textHeight(const QString &text)
{
    const float h = TextViewHeight::spacedHeight(text, Screen::w(300), 5, 17);
    // Two texts and the rest of the page must fit in one content widget; past Qt's largest
    // widget the lower parts could never be shown.
    const float most = float((QWIDGETSIZE_MAX - Screen::w(640)) / 2 - 1);
    // At a scale of 1 the limit is (16777215 - 640) / 2 - 1 = 8388286.5. Two texts of that height
    // plus 640 make 16777213, just under Qt's maximum.
    return qBound(0.0f, h, most);
}

// Only adds children and clears nothing, so building twice into one scroll view leaves both sets
// of widgets in it.
ActivityView ActivityView::build(platform::ScrollView *xianView, const QVariantMap &record)
{
    ActivityView built;
    QWidget *content = xianView->contentView();
    const QColor white = Qt::white;

    // Made first, so that the later siblings are stacked above it.
    auto *panel = new platform::Label(frame(0, 0, 320, 380), content);
    panel->setObjectName("whitePanel");
    panel->setBackgroundColor(white);

    built.headerImage = new platform::ImageView(content);
    built.headerImage->setObjectName("headerImage");
    built.headerImage->setGeometry(frame(0, 0, 320, 192));
    ImageLoader::setImage(built.headerImage, text(record, "image"),
                          platform::imageNamed("V3zhan0"));

    label(content, frame(0, 80, 320, 15), text(record, "activity_start_time"), 18, "#ffffff", true,
          true)
        ->setObjectName("startTime");
    // The title appears twice: in white over the picture here, and in grey below it next.
    label(content, frame(0, 105, 320, 10), text(record, "title"), 12, "#ffffff", true)
        ->setObjectName("pictureTitle");
    label(content, frame(0, 210, 320, 15), text(record, "title"), 16, "#666666", true)
        ->setObjectName("titleLab");
    label(content, frame(0, 230, 320, 10), QStringLiteral("--if i were a boy--"), 12, "#999999",
          true)
        ->setObjectName("subtitle");
    label(content, frame(10, 250, 100, 10), QStringLiteral("可预定时间："), 14, "#666666")
        ->setObjectName("bookCaption");
    // The dash is fixed text, so a record without either time shows "-"; the limit below likewise
    // shows a bare "人".
    label(content, frame(100, 250, 200, 10),
          text(record, "book_start_time") + QLatin1Char('-') + text(record, "book_end_time"), 14,
          "#666666")
        ->setObjectName("bookWindow");
    label(content, frame(10, 280, 80, 10), QStringLiteral("活动地点："), 14, "#666666")
        ->setObjectName("addressCaption");
    label(content, frame(100, 280, 200, 10), text(record, "address"), 14, "#666666")
        ->setObjectName("address");
    label(content, frame(10, 310, 80, 10), QStringLiteral("人数限制："), 14, "#666666")
        ->setObjectName("limitCaption");
    label(content, frame(100, 310, 200, 10), text(record, "narrow_num") + QStringLiteral("人"), 14,
          "#666666")
        ->setObjectName("limit");

    built.headsView = new platform::ScrollView(content);
    built.headsView->setObjectName("headsView");
    built.headsView->setGeometry(frame(0, 330, 320, 40));
    built.headsView->setShowsHorizontalScrollIndicator(false);
    built.headsView->setShowsVerticalScrollIndicator(false);
    built.headsView->setContentSize(QSizeF(Screen::w(stripContentWidth), Screen::w(40)));
    // Only a list has entries, and only dictionaries among them are people; anything else the
    // server sends for "nobody" leaves the strip empty.
    const QVariant people = record.value(QStringLiteral("activity_user_info"));
    if (people.typeId() == QMetaType::QVariantList) {
        int i = 0;
        for (const QVariant &entry : people.toList()) {
            if (entry.typeId() != QMetaType::QVariantMap)
                continue;
            auto *head = new platform::ImageView(built.headsView->contentView());
            head->setObjectName("head");
            head->setGeometry(frame(10 + 45 * i, 0, 40, 40));
            // The radius is half the side of 40, which with the clipping makes the picture round.
            head->setCornerRadius(Screen::w(20));
            head->setClipsToBounds(true);
            const QVariant url = entry.toMap().value(QStringLiteral("headportrait"));
            // An address that is not a string is passed on as an empty one, and the person still
            // gets a place in the strip.
            ImageLoader::setImage(head,
                                  url.typeId() == QMetaType::QString ? url.toString() : QString(),
                                  platform::imageNamed("V3head2"));
            // Needed here because the loop at the end of build() shows only the direct children of
            // `content`, and the heads sit deeper, in the strip's own content view.
            head->show();
            // Counted only for heads that are shown, so skipped entries leave no gap: the third
            // usable person is at 10 + 45 * 2 = 100.
            ++i;
        }
    }

    label(content, frame(0, 390, 320, 15), QStringLiteral("体验亮点"), 16, "#666666", true)
        ->setObjectName("highlightHeading");
    for (qreal x : {50.0, 200.0}) {
        auto *rule = new platform::View(content);
        rule->setObjectName("rule");
        // toAlignedRect() grows outwards to whole points, so the half-unit line cannot vanish: at
        // a scale of 1 it runs from 397 to 398, one point high.
        rule->setGeometry(
            QRectF(Screen::w(x), Screen::w(397.5), Screen::w(70), Screen::w(0.5)).toAlignedRect());
        rule->setBackgroundColor(Extension::colorWithHexString("#999999"));
    }

    const QString highlight = text(record, "highlight_describe");
    const QString description = text(record, "experience_description");
    // Both heights are needed before anything below is placed, since they shift every later part.
    built.h1 = textHeight(highlight);
    built.h2 = textHeight(description);

    // The design height is 0, so the measured height alone decides how tall the text is.
    built.highlight = spacedText(content, frame(10, 410, 300, 0, 0, built.h1), highlight);
    built.highlight->setObjectName("highlightText");
    label(content, frame(0, 415, 320, 15, built.h1), QStringLiteral("体验描述"), 16, "#666666",
          true)
        ->setObjectName("describeHeading");
    built.description
        = spacedText(content, frame(10, 430, 300, 0, built.h1, built.h2), description);
    built.description->setObjectName("describeText");

    built.describeImage = new platform::ImageView(content);
    built.describeImage->setObjectName("describeImage");
    built.describeImage->setGeometry(frame(10, 440, 300, 190, qreal(built.h1) + built.h2));
    built.describeImage->setCornerRadius(Screen::w(4));
    built.describeImage->setClipsToBounds(true);
    ImageLoader::setImage(built.describeImage, text(record, "describe_image"),
                          platform::imageNamed("V3zhan1"));

    // Qt leaves a child hidden when it is added to a parent that is already visible, so a scroll
    // view on screen would otherwise show none of these.
    for (QWidget *child : content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->show();
    // At a scale of 1 with h1 = 100 and h2 = 60, the highlights run from 410 to 510, the heading
    // starts at 515, the description runs from 530 to 590 and the picture from 600 to 790. The
    // content is 800 high, which leaves 10 below the picture.
    xianView->setContentSize(QSizeF(0, Screen::w(640) + qreal(built.h1) + built.h2));
    return built;
}
