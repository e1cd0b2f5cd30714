#include "V3AboutViewController.h"

#include "common/Extension.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "usercentre/CentreNavBar.h"

using platform::Screen;

namespace {

platform::Label *centred(QWidget *parent, const QRect &frame, const QString &text, qreal size,
                         const QString &name)
{
    auto *label = new platform::Label(parent);
    label->setObjectName(name);
    label->setGeometry(frame);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setTextColor(Extension::colorWithHexString(QStringLiteral("#333333")));
    label->setFontSize(size);
    return label;
}

} // namespace

V3AboutViewController::V3AboutViewController(QObject *parent)
    : RootViewController(parent)
{
    setObjectName("V3AboutViewController");
}

QString V3AboutViewController::versionText()
{
    return QStringLiteral("V2.0");
}

QString V3AboutViewController::copyrightText()
{
    return QStringLiteral("Copyright © 2016 Velmora 版权所有");
}

void V3AboutViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    setNav();
    setviews();
}

void V3AboutViewController::setNav()
{
    platform::Label *title = CentreNavBar::setTitle(this, QStringLiteral("关于Velmora"));
    // The title is wider than the 80 units a title label is given; it gets its whole text.
    title->resize(qMax(title->width(), title->sizeThatFits(0).width()), title->height());
    CentreNavBar::setBackButton(this, [this] { goBack(); });
}

void V3AboutViewController::setviews()
{
    QWidget *root = view();
    platform::ViewHelpers::setBackgroundColor(root, Qt::white);

    m_logo = new platform::ImageView(platform::imageNamed("V3about.png"), root);
    m_logo->setObjectName("logo");
    m_logo->setGeometry(Screen::rect(120, 110, 80, 80));
    m_version = centred(root, Screen::rect(0, 200, 320, 20), versionText(), 20, "versionLabel");
    m_copyright
        = centred(root, Screen::rect(0, 250, 320, 10), copyrightText(), 14, "copyrightLabel");
    // A line of 14 points is taller than its 10-unit frame; the phone draws it beyond the
    // frame, a widget would cut it: the frame grows about its middle to the line's height.
    const int needed = m_copyright->sizeThatFits(m_copyright->width()).height();
    if (needed > m_copyright->height()) {
        const QRect frame = m_copyright->geometry();
        m_copyright->setGeometry(frame.x(), frame.center().y() - needed / 2, frame.width(), needed);
    }
}

void V3AboutViewController::goBack()
{
    navigationController()->popViewController(true);
}
