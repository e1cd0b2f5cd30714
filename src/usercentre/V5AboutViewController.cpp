/*
 * Lays out a fixed page once, when the view loads: a white panel with logo, name and slogan, and
 * below it three rows made of a strip, an icon and a text. The helpers strip(), label() and
 * picture() each create one child, name it and place it in design units scaled by Screen. The page
 * keeps no state of its own, and goBack() is its only action.
 */
#include "V5AboutViewController.h"

#include "CentreNavBar.h"

#include "common/Extension.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

using platform::Screen;

namespace {

// Initialised with the program's other statics, so the conversion must not depend on anything
// main() sets up.
const QColor textGrey = Extension::colorWithHexString(QStringLiteral("#666666"));

platform::View *strip(QWidget *parent, qreal y, const QString &name)
{
    auto *view = new platform::View(parent);
    view->setObjectName(name);
    view->setGeometry(Screen::rect(0, y, 320, 40));
    view->setBackgroundColor(Qt::white);
    return view;
}

platform::Label *label(QWidget *parent, const QRect &frame, const QString &text, qreal size,
                       Qt::Alignment alignment, const QString &name)
{
    auto *l = new platform::Label(parent);
    l->setObjectName(name);
    l->setGeometry(frame);
    l->setText(text);
    l->setTextColor(textGrey);
    l->setFontSize(size);
    l->setAlignment(alignment);
    // The product's own name and address are longer than the frames drawn for them; a label
    // grows to its text (to the right, or on both sides when centred) rather than cut it.
    const int needed = l->sizeThatFits(0).width();
    if (needed > frame.width()) {
        QRect wider = frame;
        if (alignment & Qt::AlignHCenter)
            wider.adjust(-(needed - frame.width() + 1) / 2, 0, (needed - frame.width() + 1) / 2, 0);
        else
            wider.setWidth(needed);
        l->setGeometry(wider);
    }
    return l;
}

platform::ImageView *picture(QWidget *parent, const QRect &frame, const QString &image)
{
    auto *view = new platform::ImageView(platform::imageNamed(image), parent);
    // The image name doubles as the object name, so renaming an image also changes the name the
    // widget is found by.
    view->setObjectName(image);
    view->setGeometry(frame);
    return view;
}

} // namespace

V5AboutViewController::V5AboutViewController(QObject *parent)
    : RootViewController(parent)
{
    setObjectName("V5AboutViewController");
}

QString V5AboutViewController::businessEmail()
{
    return QStringLiteral("bd@example.com");
}

void V5AboutViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    setNav();
    setviews();
}

void V5AboutViewController::setNav()
{
    platform::Label *title = CentreNavBar::setTitle(this, QStringLiteral("关于Velmora"));
    // The title is wider than the 80 units a title label is given; it gets its whole text.
    title->resize(qMax(title->width(), title->sizeThatFits(0).width()), title->height());
    CentreNavBar::setBackButton(this, [this] { goBack(); })->setObjectName("backButton");
}

void V5AboutViewController::setviews()
{
    QWidget *root = view();
    platform::ViewHelpers::setBackgroundColor(root, QColor::fromRgbF(0.95, 0.95, 0.95));

    auto *top = new platform::View(root);
    top->setObjectName("topPanel");
    top->setGeometry(Screen::rect(0, 0, 320, 200));
    top->setBackgroundColor(Qt::white);
    picture(top, Screen::rect(135, 50, 50, 50), QStringLiteral("V5log"));
    // Logo and name share the middle x = 160 of the 320-unit width. Centred text grows evenly, so
    // the name stays below the logo even when it is wider than 50 units.
    label(top, Screen::rect(135, 110, 50, 20), QStringLiteral("Velmora"), 16, Qt::AlignCenter,
          QStringLiteral("productName"));
    label(top, Screen::rect(0, 135, 320, 15), QStringLiteral("提供有趣的生活体验"), 14,
          Qt::AlignCenter, QStringLiteral("slogan"));

    const Qt::Alignment rowText = Qt::AlignLeft | Qt::AlignVCenter;
    // The strips are 40 units high and start 41 apart (205, 246, 287), which leaves one unit of
    // the grey background as a dividing line. Icons and texts are children of the root, not of the
    // strip, and have to be created after it to lie on top.
    strip(root, 205, QStringLiteral("row1"));
    picture(root, Screen::rect(100, 205, 40, 40), QStringLiteral("V5s"));
    label(root, Screen::rect(140, 205, 100, 40), QStringLiteral("Velmora公社"), 16, rowText,
          QStringLiteral("row1Text"));

    strip(root, 246, QStringLiteral("row2"));
    picture(root, Screen::rect(100, 246, 40, 40), QStringLiteral("V5w"));
    label(root, Screen::rect(140, 246, 100, 40), QStringLiteral("Velmora公社"), 16, rowText,
          QStringLiteral("row2Text"));

    strip(root, 287, QStringLiteral("row3"));
    // This icon is smaller than the 40-unit ones but keeps their middle: 109 + 22 / 2 = 120, as
    // 100 + 40 / 2.
    picture(root, Screen::rect(109, 297, 22, 16), QStringLiteral("bus"));
    label(root, Screen::rect(140, 287, 100, 40), businessEmail(), 16, rowText,
          QStringLiteral("row3Text"));
}

void V5AboutViewController::goBack()
{
    navigationController()->popViewController(true);
}
