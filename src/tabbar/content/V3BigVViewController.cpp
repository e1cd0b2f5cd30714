/*
 * Builds an application form by hand and posts its five inputs together with the user's id.
 * viewDidLoad() calls setviews(), which lays out the header and the scrolling form and ends with
 * createSuccess(), which prepares a hidden panel covering the form. The submit button runs
 * applyBtn(); a successful reply goes through openV() to showPanel(), and the panel's button goes
 * back through closeBV(). Focus and typing scroll the form up, and a touch on the page drops the
 * keyboard and scrolls it back to the top.
 */
#include "V3BigVViewController.h"

#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "common/QDVWire.h"
#include "network/QDVNetworkManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QLineEdit>
#include <QPalette>

using platform::Screen;

namespace {

// The status strip, the title bar and the submit button share this colour, so a change here
// recolours them together.
const QColor theme()
{
    return Extension::colorWithHexString("#f25771");
}

platform::Label *caption(QWidget *parent, const QRect &frame, const QString &text)
{
    auto *label = new platform::Label(frame, parent);
    label->setText(text);
    label->setFontSize(16);
    label->setTextColor(Extension::colorWithHexString("#333333"));
    return label;
}

// The box around an input is a separate picture behind it. Callers create it before the input,
// because later siblings stack on top; the other order would cover the text.
platform::ImageView *fieldFrame(QWidget *parent, const QRect &frame, const char *image)
{
    auto *view = new platform::ImageView(platform::imageNamed(image), parent);
    view->setGeometry(frame);
    return view;
}

// Both callers pass a frame 40 design points high, so the radius of 20 turns the ends into half
// circles. A frame of another height needs another radius to keep that shape.
platform::Button *roundButton(QWidget *parent, const QRect &frame, const QString &title,
                              const QColor &background)
{
    auto *button = new platform::Button(frame, parent);
    button->setBackgroundColor(background);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(platform::ViewHelpers::systemFont(16));
    button->setCornerRadius(Screen::w(20));
    return button;
}

} // namespace

V3BigVViewController::V3BigVViewController(QObject *parent)
    : platform::ViewController(parent)
{ }

void V3BigVViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    view()->setObjectName("V3BigVView");
    setviews();
}

void V3BigVViewController::setviews()
{
    QWidget *v = view();
    platform::ViewHelpers::setBackgroundColor(v, Qt::white);

    // The strip covers 0 to 20 and the bar 20 to 60, which is why the form below starts at 60.
    auto *strip = new platform::Label(Screen::rect(0, 0, 320, 20), v);
    strip->setObjectName("statusStrip");
    strip->setBackgroundColor(theme());
    auto *bar = new platform::Label(Screen::rect(0, 20, 320, 40), v);
    bar->setObjectName("titleBar");
    bar->setBackgroundColor(theme());
    auto *title = new platform::Label(Screen::rect(0, 20, 320, 40), v);
    title->setObjectName("titleLabel");
    title->setText(QStringLiteral("申请成为大V"));
    title->setFontSize(18);
    title->setTextColor(Qt::white);
    title->setAlignment(Qt::AlignCenter);
    auto *back = new platform::Button(Screen::rect(10, 20, 40, 40), v);
    back->setObjectName("backBtn");
    back->setImage(platform::imageNamed("back"));
    // The insets take 22 of the button's 40 design points on each axis, leaving 18 by 18 for the
    // picture while the whole 40 by 40 stays tappable.
    back->setImageEdgeInsets(Screen::w(11), 0, Screen::w(11), Screen::w(22));
    connect(back, &platform::Button::clicked, this, [this] { goBack(); });

    // Has to exist before the first field() call, since field() puts its input into this scroll
    // view's content.
    m_bigV = new platform::ScrollView(v);
    m_bigV->setObjectName("bigV");
    m_bigV->setGeometry(0, qRound(Screen::w(60)), Screen::rect(0, 0, 320, 0).width(),
                        Screen::bounds().height() - qRound(Screen::w(60)));
    m_bigV->setShowsHorizontalScrollIndicator(false);
    // The submit button ends at 448 + 40 = 488, so a content height of 568 leaves 80 design points
    // free under it. The width of 0 gives the form nothing to scroll sideways.
    m_bigV->setContentSize(QSizeF(0, Screen::w(568)));
    QWidget *form = m_bigV->contentView();

    caption(form, Screen::rect(10, 24, 200, 15), QStringLiteral("你的认证title"));
    fieldFrame(form, Screen::rect(10, 50, 300, 31), "V3speak1");
    m_zhiye = field(Screen::rect(20, 50, 280, 31), QStringLiteral("例如职业信息"), "zhiye");
    caption(form, Screen::rect(10, 96, 200, 15), QStringLiteral("你擅长的地带"));
    fieldFrame(form, Screen::rect(10, 122, 300, 31), "V3speak1");
    m_didai = field(Screen::rect(20, 122, 280, 31),
                    QStringLiteral("例如时政，民生，体育，财经，文化，艺术，情感"), "didai");
    caption(form, Screen::rect(10, 168, 300, 15), QStringLiteral("请上传您申请成为大V的资料"));
    fieldFrame(form, Screen::rect(10, 193, 300, 93), "V3speak2")->setObjectName("ziliaoFrame");
    // Fills the same frame as its picture, unlike the one-line fields, which are inset by 10 on
    // each side. The transparent background lets that picture show through.
    m_ziliao = new platform::TextView(Screen::rect(10, 193, 300, 93), form);
    m_ziliao->setObjectName("ziliao");
    m_ziliao->setBackgroundColor(Qt::transparent);
    m_ziliao->setTintColor(Extension::colorWithHexString("#333333"));
    m_ziliao->setTextColor(Extension::colorWithHexString("#666666"));
    m_ziliao->setFontSize(14);
    // Only the user's typing moves the form; text set by code does not.
    connect(m_ziliao, &platform::TextView::textEdited, this, [this] { scrollFormTo(140); });
    caption(form, Screen::rect(10, 301, 200, 15), QStringLiteral("微信号"));
    fieldFrame(form, Screen::rect(10, 327, 300, 31), "V3speak1");
    m_wexin = field(Screen::rect(20, 327, 280, 31), QString(), "wexin");
    caption(form, Screen::rect(10, 373, 200, 15), QStringLiteral("手机号"));
    fieldFrame(form, Screen::rect(10, 399, 300, 31), "V3speak1");
    m_phone = field(Screen::rect(20, 399, 280, 31), QString(), "phone");
    // Beginning to edit the two lowest fields lifts them above the keyboard.
    m_wexin->installEventFilter(this);
    m_phone->installEventFilter(this);

    m_submit = roundButton(form, Screen::rect(45, 448, 230, 40), QStringLiteral("提交"), theme());
    m_submit->setObjectName("submitBtn");
    connect(m_submit, &platform::Button::clicked, this, [this] { applyBtn(); });

    // Comes last, so the panel's widgets are made once the form is complete.
    createSuccess();
}

// Makes one single-line input in the form. The frame is in the form's coordinates, already scaled
// by the caller, and the name becomes the object name.
QLineEdit *V3BigVViewController::field(const QRect &frame, const QString &placeholder,
                                       const char *name)
{
    auto *edit = new QLineEdit(m_bigV->contentView());
    edit->setObjectName(name);
    edit->setGeometry(frame);
    edit->setFrame(false);
    edit->setPlaceholderText(placeholder);
    edit->setFont(platform::ViewHelpers::systemFont(14));
    QPalette p = edit->palette();
    // QLineEdit paints its background with the Base colour; left opaque, it would hide the frame
    // picture behind the text.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, Extension::colorWithHexString("#666666"));
    p.setColor(QPalette::PlaceholderText, Extension::colorWithHexString("#999999"));
    edit->setPalette(p);
    // Turns off the native focus ring on macOS, which would otherwise be drawn around the field on
    // top of the frame picture.
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    return edit;
}

// Builds the confirmation once and leaves it hidden; showPanel() then just switches its
// visibility. showPanel() uses m_bigVx without a null check, so this must have run before a reply
// can arrive.
void V3BigVViewController::createSuccess()
{
    QWidget *v = view();
    m_bigVx = new platform::View(v);
    m_bigVx->setObjectName("bigVx");
    m_bigVx->setBackgroundColor(Qt::white);
    // A presented screen fills the window, so its view is as high as the screen.
    m_bigVx->setGeometry(0, qRound(Screen::w(64)), Screen::rect(0, 0, 320, 0).width(),
                         Screen::bounds().height() - qRound(Screen::w(64)));
    m_bigVx->hide();
    auto *text = new platform::Label(Screen::rect(20, 136, 280, 100), m_bigVx);
    text->setObjectName("successText");
    text->setText(
        QStringLiteral("你的想法果然有趣，我们合计合计希望大家能一起做一些有意思的事情。"));
    text->setFontSize(14);
    text->setTextColor(Extension::colorWithHexString("#666666"));
    text->setNumberOfLines(0);
    text->setAlignment(Qt::AlignCenter);
    auto *again = roundButton(m_bigVx, Screen::rect(45, 384, 230, 40), QStringLiteral("返回修改"),
                              Extension::colorWithHexString("#333333"));
    again->setObjectName("backEditBtn");
    connect(again, &platform::Button::clicked, this, [this] { closeBV(); });
}

void V3BigVViewController::applyBtn()
{
    // A second tap while one application is on its way would only send it twice.
    if (m_submitting)
        return;
    // Set before the request goes out, so that even a reply delivered at once finds the flag set
    // and clears it.
    m_submitting = true;
    // The texts are read at the moment of the tap and sent as they stand, empty ones included. The
    // keys are the wire names and differ from the members: m_zhiye goes out as career_info and
    // m_wexin as weixin.
    const QVariantMap body {
        {"user_id", CurrentUser::userId()}, {"career_info", m_zhiye->text()},
        {"skilful_info", m_didai->text()},  {"telphone", m_phone->text()},
        {"weixin", m_wexin->text()},        {"information", m_ziliao->text()},
    };
    QDVNetworkManager::share()->V3postGuest(
        QDV::dataForm(body),
        [this](const QVariant &, bool success) {
            // Cleared for success and failure alike. If it stayed set after a failure, every later
            // tap would return early and the form could not be sent again from this screen.
            m_submitting = false;
            // On failure the page stays as it is, with the texts still in their fields for another
            // try.
            if (success)
                openV();
        },
        this);
}

void V3BigVViewController::openV()
{
    showPanel(true);
}

void V3BigVViewController::closeBV()
{
    showPanel(false);
}

// Hiding the panel uncovers the same form widgets with their texts, because nothing is rebuilt or
// cleared. Showing also raises it, so that it lies above whatever else is in the view.
void V3BigVViewController::showPanel(bool shown)
{
    m_bigVx->setVisible(shown);
    if (shown)
        m_bigVx->raise();
}

void V3BigVViewController::goBack()
{
    dismissViewController(true, [] {});
}

// Takes an offset in design points and scales it. The values suit the fields' tops: 170 asks for
// the field at 327 to sit 157 below the top of the scroll area, and 190 puts the one at 399 at
// 209.
void V3BigVViewController::scrollFormTo(qreal designY)
{
    m_bigV->setContentOffset(QPointF(0, Screen::w(designY)));
}

bool V3BigVViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The event is watched but not consumed: it still goes to the base class below, so the field
    // gets its focus as usual.
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_wexin)
            scrollFormTo(170);
        else if (watched == m_phone)
            scrollFormTo(190);
    }
    return platform::ViewController::eventFilter(watched, event);
}

// A touch that reaches the page ends editing in whichever input has it and undoes the offset set
// by scrollFormTo().
void V3BigVViewController::touchesBegan(QMouseEvent *event)
{
    platform::ViewController::touchesBegan(event);
    // The casts give the list one element type; QLineEdit and TextView pointers mixed in a braced
    // list would not compile.
    for (QWidget *input : {static_cast<QWidget *>(m_zhiye), static_cast<QWidget *>(m_didai),
                           static_cast<QWidget *>(m_ziliao), static_cast<QWidget *>(m_wexin),
                           static_cast<QWidget *>(m_phone)})
        platform::Keyboard::resignFirstResponder(input);
    m_bigV->setContentOffset(QPointF(0, 0));
}
