/*
 * Lays out a guest reply from the parts CommentRowCell builds, as text or as a voice balloon
 * depending on kindOf(). setDic() takes its frame height from heightForDic(), so both give the
 * same value.
 */
#include "V3JBTableViewCell.h"

#include "common/QDVText.h"
#include "platform/ui/Screen.h"

using platform::Screen;

V3JBTableViewCell::V3JBTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : CommentRowCell(style, reuseIdentifier, parent)
{
    setViews();
}

void V3JBTableViewCell::setViews()
{
    setBackgroundColor(QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    buildHead(QRectF(10, 10, 36, 36));
    buildContent();
    buildBalloon(QStringLiteral("bofang3"), 12);
    buildDot();
}

std::optional<qreal> V3JBTableViewCell::heightForDic(const QVariantMap &dic)
{
    const std::optional<Kind> kind = kindOf(dic);
    if (!kind)
        return std::nullopt;
    if (*kind == Kind::Voice)
        return Screen::w(56);
    // 15 points lie above the text and 10 below it: a text 20 high gives a row of 45 when lengths
    // are unscaled.
    return qreal(textHeight(QDV::textValue(dic.value(QStringLiteral("content"))))) + Screen::w(25);
}

void V3JBTableViewCell::setDic(const QVariantMap &dic)
{
    loadHead(dic);
    const std::optional<Kind> kind = kindOf(dic);
    if (!kind)
        return;
    // heightForDic() is empty only for a row without a kind, which has returned above, so there is
    // a value to dereference.
    const qreal height = *heightForDic(dic);
    if (*kind == Kind::Text) {
        showText(QDV::textValue(dic.value(QStringLiteral("content"))),
                 QRectF(Screen::w(56), Screen::w(15), Screen::w(250), height - Screen::w(25)));
    } else {
        showVoice(dic, Screen::rect(50, 13, 75, 30), Screen::rect(132, 23, 40, 10),
                  Screen::rect(165, 17, 8, 8));
    }
    setFrameHeight(height);
}
