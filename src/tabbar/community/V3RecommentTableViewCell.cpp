/*
 * Shows one comment with name, text or voice balloon, time line and separator, and serves as the
 * base of the sent page's row. The constructor builds the parts for both kinds of comment, and
 * setDic() places those the current kind needs. heightForDic() is the single source of the row
 * height: setDic() works back from it to the text height, so the offsets in the two must change
 * together.
 */
#include "V3RecommentTableViewCell.h"

#include "common/Extension.h"
#include "common/QDVText.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

using platform::Screen;

// The public constructor always asks for the arrow; only a subclass can reach the one that leaves
// it out.
V3RecommentTableViewCell::V3RecommentTableViewCell(Style style, const QString &reuseIdentifier,
                                                   QWidget *parent)
    : V3RecommentTableViewCell(style, reuseIdentifier, Mark::Arrow, parent)
{ }

V3RecommentTableViewCell::V3RecommentTableViewCell(Style style, const QString &reuseIdentifier,
                                                   Mark mark, QWidget *parent)
    : CommentRowCell(style, reuseIdentifier, parent)
{
    setViews(mark);
}

void V3RecommentTableViewCell::setViews(Mark mark)
{
    setBackgroundColor(Qt::transparent);
    buildHead(QRectF(10, 18, 36, 36));

    userLable = new platform::Label(Screen::rect(56, 30, 200, 15), this);
    userLable->setObjectName("userLable");
    userLable->setFontSize(16);
    userLable->setTextColor(Extension::hex("#333333"));

    buildContent();
    buildBalloon(QStringLiteral("bofang3"), 12);

    // The time line shows the same words whatever the comment says.
    update = new platform::Label(this);
    // This member hides QWidget::update() by name in this class and its subclasses, so a repaint
    // request there has to be written QWidget::update().
    update->setObjectName("update");
    update->setFontSize(12);
    update->setTextColor(Extension::hex("#999999"));
    update->setText(QStringLiteral("1周前"));

    line = new platform::Label(this);
    line->setObjectName("line");
    line->setBackgroundColor(Extension::hex("#eaeaea"));

    // With Mark::None the arrow pointer stays null, so code that handles both row types has to
    // check it before use.
    if (mark == Mark::Arrow) {
        arrow = new platform::ImageView(platform::imageNamed(QStringLiteral("ReNext")), this);
        arrow->setObjectName("arrow");
        arrow->setGeometry(Screen::rect(303, 29, 7, 14));
    }
    buildDot();
}

std::optional<qreal> V3RecommentTableViewCell::heightForDic(const QVariantMap &dic)
{
    const std::optional<Kind> kind = kindOf(dic);
    if (!kind)
        return std::nullopt;
    if (*kind == Kind::Voice)
        return Screen::w(125);
    // 50 points above the text hold the name, and 25 below it hold the time and the separator.
    return qreal(textHeight(QDV::textValue(dic.value(QStringLiteral("content"))))) + Screen::w(75);
}

void V3RecommentTableViewCell::setDic(const QVariantMap &dic)
{
    loadHead(dic);
    userLable->setText(QDV::textValue(dic.value(QStringLiteral("nickname"))));
    const std::optional<Kind> kind = kindOf(dic);
    if (!kind)
        return;
    const qreal height = *heightForDic(dic);
    if (*kind == Kind::Text) {
        // Takes the fixed part off again to get the text height. Unscaled, a text 34 high gives a
        // row of 109: text from 50 to 84, time from 84 to 94, separator from 108 to 109.
        const qreal r = height - Screen::w(75);
        // Set back on every text row, so a row that showed a voice comment before does not
        // keep its colour.
        userLable->setTextColor(Extension::hex("#333333"));
        showText(QDV::textValue(dic.value(QStringLiteral("content"))),
                 QRectF(Screen::w(56), Screen::w(50), Screen::w(250), r));
        update->setGeometry(
            QRectF(Screen::w(56), r + Screen::w(50), Screen::w(200), Screen::w(10)).toRect());
        line->setGeometry(QRectF(0, r + Screen::w(74), Screen::w(320), Screen::w(1)).toRect());
    } else {
        userLable->setTextColor(Extension::hex("#f25771"));
        showVoice(dic, Screen::rect(50, 60, 75, 30), Screen::rect(135, 70, 40, 10),
                  Screen::rect(165, 64, 8, 8));
        // The balloon has a fixed size, so these places are constant; the separator at 124 is the
        // last point of the 125-point row.
        update->setGeometry(Screen::rect(56, 100, 200, 10));
        line->setGeometry(Screen::rect(0, 124, 320, 1));
    }
    setFrameHeight(height);
}
