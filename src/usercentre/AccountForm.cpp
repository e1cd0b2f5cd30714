/*
 * Builds the widgets of the account forms from design-unit coordinates and carries out the steps
 * those forms share. The builder functions create each widget as a child of the view they are
 * given, so one made later lies above one made earlier, and callers rely on that order. No state
 * is kept here: whether a main button is active is read back from its background colour, and a
 * running move is found again by its object name. Asking for a code and moving the view both
 * finish later, so their callbacks hold guarded pointers.
 */
#include "AccountForm.h"

#include "platform/screenkit/VerificationCountdown.h"

#include "common/Extension.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
#include "platform/screenkit/PlainField.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QDebug>
#include <QLineEdit>
#include <QPointer>

using platform::Screen;

namespace AccountForm {

namespace {
// The one source of the active colour: setActiveLook paints it and hasActiveLook compares against
// it, so both have to keep using this function.
QColor theme()
{
    return Extension::colorWithHexString(QStringLiteral("#f25771"));
}
} // namespace

platform::ImageView *background(QWidget *view)
{
    auto *picture = new platform::ImageView(platform::imageNamed(QStringLiteral("log")), view);
    picture->setObjectName("backgroundPicture");
    // The size is taken once, at the call; nothing here follows a later resize of the view.
    picture->setGeometry(view->rect());
    picture->setContentMode(platform::ContentMode::ScaleAspectFill);
    // Aspect fill scales the picture until it covers the frame, so one side can run over; clipping
    // cuts that off.
    picture->setClipsToBounds(true);
    return picture;
}

platform::Button *backButton(QWidget *view)
{
    auto *button = new platform::Button(view);
    button->setObjectName("backButton");
    button->setGeometry(Screen::rect(10, 30, 40, 40));
    button->setImage(platform::imageNamed(QStringLiteral("back")));
    // The insets keep the picture in the top left 40 - 22 = 18 units, while the button itself
    // stays 40 x 40 and easier to hit.
    button->setImageEdgeInsets(0, 0, Screen::w(22), Screen::w(22));
    return button;
}

platform::Label *title(QWidget *view, const QString &text)
{
    auto *label = new platform::Label(view);
    label->setObjectName("titleLabel");
    // The label spans the full 320 units of the design, so centred text stands in the middle of
    // the screen whatever lies beside it.
    label->setGeometry(Screen::rect(0, 30, 320, 20));
    label->setText(text);
    label->setTextColor(Qt::white);
    label->setFontSize(18, true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

platform::ImageView *fieldFrame(QWidget *view, qreal x, qreal y, qreal width, qreal height)
{
    auto *frame = new platform::ImageView(platform::imageNamed(QStringLiteral("yuanRect")), view);
    frame->setObjectName("yuanRect");
    frame->setGeometry(Screen::rect(x, y, width, height));
    return frame;
}

QLineEdit *field(QWidget *view, qreal x, qreal y, qreal width, qreal height,
                 const QString &placeholder, const QString &name)
{
    QLineEdit *edit = plainField(view, Screen::rect(x, y, width, height), placeholder, name);
    // The account screens show white text and placeholder in their fields.
    QPalette palette = edit->palette();
    // Base and Window are transparent so that a frame picture lying under the field shows through.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(255, 255, 255, 90));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    edit->setPalette(palette);
    return edit;
}

// The frame runs from 48 to 272 and the field from 65 to 255, which keeps the text 17 units clear
// of the frame at both ends. The frame is made first; the other way round it would cover the
// field.
QLineEdit *framedField(QWidget *view, qreal y, const QString &placeholder, const QString &name)
{
    fieldFrame(view, 48, y, 224, 38);
    return field(view, 65, y, 190, 38, placeholder, name);
}

platform::Button *mainButton(QWidget *view, qreal x, qreal y, qreal width, qreal height,
                             const QString &title, const QString &name)
{
    auto *button = new platform::Button(view);
    button->setObjectName(name);
    button->setGeometry(Screen::rect(x, y, width, height));
    button->setTitle(title);
    button->setTitleFont(platform::ViewHelpers::systemFont(16));
    // 19 is half of 38, so a button 38 units high gets fully round ends.
    button->setCornerRadius(Screen::w(19));
    setActiveLook(button, false);
    // Look and response are two separate switches. A form that enables the button has to set both,
    // as setActiveLook leaves the response alone.
    platform::ViewHelpers::setUserInteractionEnabled(button, false);
    return button;
}

platform::Label *tipLine(QWidget *view, qreal x, qreal y, qreal width, qreal height)
{
    auto *tip = new platform::Label(view);
    tip->setObjectName("tipMes");
    tip->setGeometry(Screen::rect(x, y, width, height));
    tip->setTextColor(Qt::white);
    tip->setFontSize(18);
    tip->setAlignment(Qt::AlignCenter);
    tip->setHidden(true);
    return tip;
}

// The button covers 180 to 260 and so overlaps the field of framedField, which ends at 255. It has
// to be made after that row's field to lie on top and get the clicks. The divider stands 5 units
// in from the top and bottom of the 38-unit row: 5 + 28 + 5.
platform::Button *codeButton(QWidget *view, qreal y)
{
    divider(view, 180, y + 5, 1, 28);
    auto *button = new platform::Button(view);
    button->setObjectName("codeButton");
    button->setGeometry(Screen::rect(180, y, 80, 38));
    button->setTitle(QStringLiteral("获取验证码"));
    button->setTitleColor(Qt::white);
    button->setTitleFont(platform::ViewHelpers::systemFont(14));
    return button;
}

void divider(QWidget *view, qreal x, qreal y, qreal width, qreal height)
{
    auto *line = new platform::Label(view);
    line->setObjectName("divider");
    line->setGeometry(Screen::rect(x, y, width, height));
    line->setBackgroundColor(Qt::white);
    platform::ViewHelpers::setAlpha(line, 0.4);
}

void setActiveLook(platform::Button *button, bool active)
{
    // Null is let through because callers may hold the button in a QPointer that has been cleared.
    if (!button)
        return;
    button->setBackgroundColor(active ? theme() : QColor(Qt::white));
    button->setTitleColor(active ? QColor(Qt::white)
                                 : Extension::colorWithHexString(QStringLiteral("#666666")));
}

// A null button counts as inactive. Since the answer comes from the background colour, painting
// that colour by other means changes it too.
bool hasActiveLook(const platform::Button *button)
{
    return button && button->backgroundColor() == theme();
}

// `call` is a member of the shared network manager, so each form can pass its own request while
// the check, toast and countdown stay the same. A true result means the request was started, not
// that a code was sent.
bool askCode(platform::ViewController *screen, const QString &phone, platform::Button *button,
             CodeCall call)
{
    if (phone.size() != phoneLimit) {
        Toast::showTitle(QString(), QStringLiteral("请输入正确手机号"), screen->view(), 2.0f);
        return false;
    }
    const QVariantMap params {{QStringLiteral("phone_number"), phone}};
    const QVariantMap dic = QDV::dataForm(params);
    // The answer can come after the user has left the form; the guard is then null and the answer
    // is dropped before the view is touched.
    QPointer<platform::ViewController> guard(screen);
    (QDVNetworkManager::share()->*call)(
        dic,
        [guard](const QVariant &result, bool success) {
            if (!guard)
                return;
            if (success) {
                qDebug().noquote() << QDV::dictionaryToJson(result.toMap());
                return;
            }
            Toast::showTitle(QString(), result.toString(), guard->view(), 2.0f);
        },
        screen);
    // The countdown starts at once, without waiting for the answer, so a failure toast can appear
    // while it is running.
    VerificationCountdown::start(button);
    return true;
}

// Works out the new top from the wanted centre and moves there in a straight line. A view 568 high
// at top 0 with `centreY` 184 gets toTop = 184 - 284 = -100, and t = 0.5 puts it at -50.
void moveCentre(QWidget *view, qreal centreY, QObject *context)
{
    if (!view)
        return;
    // A new move replaces the one still running.
    const auto running = context->findChildren<platform::Animation *>(
        QStringLiteral("accountFormMove"), Qt::FindDirectChildrenOnly);
    for (platform::Animation *animation : running)
        animation->cancel();
    // The animation is started on `context`, not on the view, so the view may be deleted while it
    // runs.
    QPointer<QWidget> guard(view);
    // Read after the cancelling above, so the new move begins where the view stands then.
    const qreal fromTop = view->y();
    const qreal toTop = centreY - view->height() / 2.0;
    platform::Animation *animation
        = platform::Animation::start(context, moveMs, [guard, fromTop, toTop](qreal t) {
              if (guard)
                  guard->move(guard->x(), qRound(fromTop + (toTop - fromTop) * t));
          });
    // The next call finds this animation by its name among the direct children of `context`. Moves
    // of one view therefore need the same context, or two could pull at it together.
    if (animation)
        animation->setObjectName(QStringLiteral("accountFormMove"));
}

} // namespace AccountForm
