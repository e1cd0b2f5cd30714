/*
 * Shows one question as text or voice with a foot line of time, like button and reply icon, and
 * sends likes. setDic() fills the row, remembers the comment's id and lays the parts out from the
 * height heightForDic() gives. goZan() posts the remembered id and updates the button when the
 * reply reports success. Rows are reused, so comment_id ties a late reply to the comment it was
 * sent for.
 */
#include "V3WDTableViewCell.h"

#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "common/QDVText.h"
#include "common/QDVWire.h"
#include "network/QDVNetworkManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QPointer>

using platform::Screen;

V3WDTableViewCell::V3WDTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : CommentRowCell(style, reuseIdentifier, parent)
{
    setViews();
}

void V3WDTableViewCell::setViews()
{
    setBackgroundColor(Qt::transparent);
    buildHead(QRectF(10, 10, 36, 36));

    username = new platform::Label(Screen::rect(56, 20, 250, 15), this);
    username->setObjectName("username");
    username->setFontSize(16);
    username->setTextColor(Extension::hex("#333333"));

    buildContent();
    buildBalloon(QStringLiteral("V3yuyin2"), 14);

    updateTime = new platform::Label(this);
    updateTime->setObjectName("updateTime");
    updateTime->setFontSize(12);
    updateTime->setTextColor(Extension::hex("#999999"));

    zan = new platform::Button(this);
    zan->setObjectName("zan");
    zan->setImage(platform::imageNamed(QStringLiteral("V3Zan")));
    zan->setImageEdgeInsets(0, 0, 0, 20);
    connect(zan, &platform::Button::clicked, this, [this] { goZan(); });

    // Takes the touch, so a tap on it never opens the row, and answers nothing.
    pingBtn = new platform::Button(this);
    pingBtn->setObjectName("pingBtn");
    pingBtn->setImage(platform::imageNamed(QStringLiteral("V3recomment")));
    pingBtn->setImageEdgeInsets(0, 0, 0, 20);

    buildDot();
}

std::optional<qreal> V3WDTableViewCell::heightForDic(const QVariantMap &dic)
{
    const std::optional<Kind> kind = kindOf(dic);
    if (!kind)
        return std::nullopt;
    if (*kind == Kind::Voice)
        return Screen::w(105);
    // 35 points above the text hold the name, and 15 below it hold the time and the buttons.
    return qreal(textHeight(QDV::textValue(dic.value(QStringLiteral("content"))))) + Screen::w(50);
}

void V3WDTableViewCell::placeFoot(qreal likeTop)
{
    // Both kinds of row share this foot and differ only in its top: it follows the text's height
    // in a text row and is fixed in a voice row. The two buttons keep the same columns in both.
    const QFont font = platform::ViewHelpers::systemFont(12);
    zan->setGeometry(QRectF(Screen::w(225), likeTop, Screen::w(35), Screen::w(15)).toRect());
    zan->setTitleFont(font);
    zan->setTitleColor(Extension::hex("#999999"));
    pingBtn->setGeometry(QRectF(Screen::w(270), likeTop, Screen::w(35), Screen::w(15)).toRect());
    pingBtn->setTitle(QString());
    pingBtn->setTitleFont(font);
    pingBtn->setTitleColor(Extension::hex("#999999"));
}

void V3WDTableViewCell::setDic(const QVariantMap &dic)
{
    loadHead(dic);
    username->setText(QDV::textValue(dic.value(QStringLiteral("nickname"))));
    // Both colours are set by this choice, so a reused row does not keep the highlight of the name
    // shown before; the like picture below follows the same rule.
    username->setTextColor(QDV::isText1(dic.value(QStringLiteral("is_v")))
                               ? Extension::hex("#f25771")
                               : Extension::hex("#333333"));
    zan->setImage(platform::imageNamed(QDV::isText1(dic.value(QStringLiteral("is_click_like")))
                                           ? QStringLiteral("V3ZanDown")
                                           : QStringLiteral("V3Zan")));
    zan->setTitle(QDV::textValue(dic.value(QStringLiteral("click_like_num"))));
    // Set before the kind is checked, so goZan() addresses the current comment even when the row
    // is of no known kind and the layout below is skipped.
    comment_id = QDV::textValue(dic.value(QStringLiteral("id")));

    const std::optional<Kind> kind = kindOf(dic);
    if (!kind)
        return;
    const std::optional<qreal> height = heightForDic(dic);
    const QString difftime = QDV::textValue(dic.value(QStringLiteral("difftime")));
    updateTime->setText(difftime);
    if (*kind == Kind::Text) {
        // The text height, worked back from the row height. Unscaled, a text 40 high gives a row
        // of 90: text from 35 to 75, time from 75 to 85, and buttons from 75 to the row's end at
        // 90.
        const qreal r = *height - Screen::w(50);
        showText(QDV::textValue(dic.value(QStringLiteral("content"))),
                 QRectF(Screen::w(56), Screen::w(35), Screen::w(250), r));
        updateTime->setGeometry(
            QRectF(Screen::w(56), r + 35, Screen::w(250), Screen::w(10)).toRect());
        placeFoot(r + 35);
    } else {
        showVoice(dic, Screen::rect(50, 50, 85, 30), Screen::rect(145, 60, 40, 10),
                  Screen::rect(168, 54, 8, 8));
        // In a voice row the time sits below the balloon, which ends at 80, while the buttons
        // stand to its right from 65 to 80; the row ends at 105.
        updateTime->setGeometry(Screen::rect(56, 90, 200, 10));
        placeFoot(Screen::w(65));
    }
    setFrameHeight(*height);
}

void V3WDTableViewCell::goZan()
{
    const QString user = CurrentUser::userId();
    // A user id of "0" means nobody is signed in; the tap then does nothing and no request is
    // sent.
    if (user == QLatin1String("0"))
        return;
    // Copied now because setDic() may give the row another comment's id before the reply comes;
    // the callback compares the two.
    const QString sent = comment_id;
    QPointer<V3WDTableViewCell> guard(this);
    QDVNetworkManager::share()->V3postZan(
        QDV::dataForm({{QStringLiteral("user_id"), user}, {QStringLiteral("comment_id"), sent}}),
        [guard, sent](const QVariant &, bool success) {
            // A row reused for another comment meanwhile is no longer the one liked.
            if (!success || !guard || guard->comment_id != sent)
                return;
            // The picture and count change only after the server's success, so a failed like
            // leaves the button as it was. A title of "7" becomes "8". The new count lives in the
            // title alone, until the next setDic() fills it from the row's data.
            guard->zan->setImage(platform::imageNamed(QStringLiteral("V3ZanDown")));
            // Counted in 64 bits; a title that is no number counts as 0.
            guard->zan->setTitle(QString::number(QDV::integerValue(guard->zan->title()) + 1));
        },
        this);
}
