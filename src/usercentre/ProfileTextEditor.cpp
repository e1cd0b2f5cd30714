/*
 * Builds a one-field text editor and sends the confirmed text to the profile-edit call, with a
 * Design value supplying the texts, the limit, the request type and the success code.
 * viewDidLoad() lays out the field, the bar buttons and the hidden tip card; typing then runs
 * textChange(), which shows or hides the card and cuts overlong text. goWan() brings up the card
 * for an empty field and otherwise sends, and a reply with the right code leads to goBack(). ok()
 * and setTipShown() share m_tipFade, so a fade under way can be cancelled when the card's
 * visibility is set anew.
 */
#include "ProfileTextEditor.h"

#include "CentreNavBar.h"
#include "app/state/DefaultsKeys.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "common/TextLimit.h"
#include "network/QDVNetworkManager.h"
#include "network/ReplyRule.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QLineEdit>
#include <QPointer>

using platform::Screen;

ProfileTextEditor::ProfileTextEditor(const Design &design, QObject *parent)
    : RootViewController(parent)
    , m_design(design)
{ }

void ProfileTextEditor::viewDidLoad()
{
    RootViewController::viewDidLoad();
    QWidget *root = view();
    platform::ViewHelpers::setBackgroundColor(root, QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    setNav();

    auto *strip = new platform::View(Screen::rect(0, 5, 320, 44), root);
    strip->setObjectName("inputStrip");
    strip->setBackgroundColor(Qt::white);

    const QColor grey = Extension::colorWithHexString(QStringLiteral("#999999"));
    m_userName = new QLineEdit(root);
    m_userName->setObjectName("userName");
    m_userName->setGeometry(Screen::rect(10, 18, 250, 15));
    m_userName->setFrame(false);
    m_userName->setFont(platform::ViewHelpers::systemFont(14));
    m_userName->setPlaceholderText(m_design.placeholder);
    m_userName->setTextMargins(0, 0, 0, 0);
    QPalette palette = m_userName->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, grey);
    palette.setColor(QPalette::PlaceholderText, grey);
    m_userName->setPalette(palette);
    // initialText() is pure virtual, so it is called here and not in the constructor, where the
    // derived class's override could not be reached yet.
    m_userName->setText(initialText());
    // Only what the user types counts as a change, as with the platform's notification: a
    // text set by the screen itself leaves the tip card alone.
    connect(m_userName, &QLineEdit::textEdited, this, [this] {
        if (m_observing)
            textChange();
    });

    auto *clear = new platform::Button(Screen::rect(290, 20, 15, 15), root);
    clear->setObjectName("clearBtn");
    clear->setBackgroundImage(platform::imageNamed("V5X"));
    connect(clear, &platform::Button::clicked, this, [this] { goDel(); });

    // Built last, so that the card lies above the strip, the field and the clear button, which are
    // its earlier siblings.
    createTip();
}

void ProfileTextEditor::setNav()
{
    CentreNavBar::setTitle(this, m_design.title);
    CentreNavBar::setBackButton(this, [this] { goBack(); });
    auto *confirm
        = new platform::Button(QRect(QPoint(0, 0), Screen::rect(0, 0, 22, 15).size()), nullptr);
    confirm->setObjectName("confirmBtn");
    confirm->setBackgroundImage(platform::imageNamed("V5gou"));
    connect(confirm, &platform::Button::clicked, this, [this] { goWan(); });
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(confirm));
}

void ProfileTextEditor::createTip()
{
    // A second call keeps the existing card.
    if (m_tipView)
        return;
    const QSize size = Screen::rect(0, 0, 180, 80).size();
    m_tipView = new platform::View(view());
    m_tipView->setObjectName("tipView");
    m_tipView->setGeometry(QRect(QPoint(0, 0), size));
    // Centres the card across the view and around a height of 200 design units. At a scale of one
    // on a view 320 wide, x is 160 - 90 = 70 and y is 200 - 40 = 160.
    m_tipView->move(view()->width() / 2 - size.width() / 2,
                    qRound(Screen::w(200)) - size.height() / 2);
    m_tipView->setBackgroundColor(Qt::white);
    m_tipView->setCornerRadius(Screen::w(4));
    m_tipView->setClipsToBounds(true);

    auto *text = new platform::Label(Screen::rect(0, 0, 180, 44), m_tipView);
    text->setObjectName("tipLabel");
    text->setText(m_design.tipText);
    text->setTextColor(Extension::colorWithHexString(QStringLiteral("#333333")));
    text->setFontSize(14);
    text->setAlignment(Qt::AlignCenter);

    // The line takes the last unit of the 44-unit label, so the button can start at 44 and fill
    // the card to its end: 44 + 36 = 80.
    auto *line = new platform::View(Screen::rect(0, 43, 180, 1), m_tipView);
    line->setBackgroundColor(Extension::colorWithHexString(QStringLiteral("#eaeaea")));

    auto *button = new platform::Button(Screen::rect(0, 44, 180, 36), m_tipView);
    button->setObjectName("okBtn");
    button->setTitle(QStringLiteral("好哒～"));
    button->setTitleColor(Extension::colorWithHexString(QStringLiteral("#f25771")));
    button->setTitleFont(platform::ViewHelpers::systemFont(14));
    connect(button, &platform::Button::clicked, this, [this] { ok(); });

    m_tipView->hide();
}

void ProfileTextEditor::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    // From here until viewWillDisappear() the user's edits reach textChange().
    m_observing = true;
}

void ProfileTextEditor::viewWillDisappear(bool animated)
{
    RootViewController::viewWillDisappear(animated);
    m_observing = false;
}

void ProfileTextEditor::touchesBegan(QMouseEvent *event)
{
    RootViewController::touchesBegan(event);
    if (m_userName)
        platform::Keyboard::resignFirstResponder(m_userName);
}

void ProfileTextEditor::textChange()
{
    if (!m_userName)
        return;
    // Runs on each edit, so typing the first character takes the card away and deleting the last
    // one brings it back.
    setTipShown(m_userName->text().isEmpty());
    // The cut never leaves half of a character from outside the basic plane behind.
    TextLimit::apply(m_userName, m_design.limit);
}

void ProfileTextEditor::goWan()
{
    if (!m_userName)
        return;
    const QString text = m_userName->text();
    // Only a text without any characters stops here; blanks count as input and are sent as typed.
    if (text.isEmpty()) {
        setTipShown(true);
        m_tipView->raise();
        return;
    }
    // Read at the moment of the tap, from the key under which the sign-in and password-reset
    // screens store their user id.
    const QString userId
        = platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid));
    // Both text keys are in the request whichever editor it is; the design decides which of them
    // carries the typed text.
    const QVariantMap parameters {
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("nickname"), m_design.sendsNickname ? text : QString(QLatin1String(""))},
        {QStringLiteral("label"), m_design.sendsNickname ? QString(QLatin1String("")) : text},
        {QStringLiteral("type"), m_design.type}};
    const QVariantMap dic = QDV::dataForm(parameters);
    const int successCode = m_design.successCode;
    // The user may leave the editor before the answer comes, so the callback tests this pointer
    // before it calls goBack().
    QPointer<ProfileTextEditor> guard(this);
    QDVNetworkManager::share()->V5postEdit(
        dic,
        [guard, successCode](const QVariant &result, bool success) {
            // Any other outcome leaves the editor open with the typed text.
            if (guard && success && ReplyRule::codeOf(result) == successCode)
                guard->goBack();
        },
        this);
}

void ProfileTextEditor::goBack()
{
    navigationController()->popViewController(true);
}

void ProfileTextEditor::goDel()
{
    if (!m_userName)
        return;
    // setText() does not emit textEdited, so clearing the field this way does not run textChange()
    // and the tip card stays as it was.
    m_userName->setText(QString());
    m_userName->setFocus(Qt::OtherFocusReason);
}

void ProfileTextEditor::ok()
{
    // A further tap during the fade is ignored while m_tipFade is set. Being a QPointer, it also
    // clears itself if the animation object is deleted.
    if (!m_tipView || m_tipView->isHidden() || m_tipFade)
        return;
    // The card fades away over 0.2 seconds and is hidden at the end.
    QPointer<platform::View> card = m_tipView;
    m_tipFade = platform::Animation::start(
        this, tipHideMs,
        [card](qreal t) {
            if (card)
                platform::ViewHelpers::setAlpha(card, 1.0 - t);
        },
        [card] {
            if (!card)
                return;
            // Hidden first and made opaque afterwards: the other way round the card could flash up
            // at full strength, and without the reset the next setTipShown(true) would show a
            // transparent card.
            card->hide();
            platform::ViewHelpers::setAlpha(card, 1.0);
        });
}

void ProfileTextEditor::setTipShown(bool shown)
{
    // A fade left running would hide the card at its end. If the user taps the confirm button with
    // an empty field during the fade, the fade is cancelled, the card becomes opaque again and it
    // stays up. setVisible() comes last, so it has the final say.
    if (m_tipFade) {
        m_tipFade->cancel();
        m_tipFade = nullptr;
        platform::ViewHelpers::setAlpha(m_tipView, 1.0);
    }
    m_tipView->setVisible(shown);
}
