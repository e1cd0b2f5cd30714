#include "TestViewController.h"

#include "Test2ViewController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

using platform::Screen;

namespace {
// Where the sliding picture waits (above and to the left of the screen) and where it ends.
const QPointF kAway(-160, -284);
const QPointF kOver(160, 284);
} // namespace

TestViewController::TestViewController(QObject *parent)
    : RootViewController(parent)
{ }

void TestViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    navigationController()->setNavigationBarHidden(true, animated);
}

void TestViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("TestView");
    if (auto *own = qobject_cast<platform::View *>(view()))
        own->setContents(platform::imageNamed("V1.png"));

    m_button = new platform::Button(Screen::rect(80, 100, 80, 40), view());
    m_button->setObjectName("previewBtn");
    m_button->setTitle(QStringLiteral("预告"));
    connect(m_button, &platform::Button::clicked, this, [this] { goMove(); });

    m_img = new platform::ImageView(platform::imageNamed("V3"), view());
    m_img->setObjectName("img");
    // The view's frame on the phone: the whole screen.
    m_img->setGeometry(QRect(QPoint(0, 0), Screen::portraitSize()));
    setImgCentre(kAway);
}

void TestViewController::setImgCentre(const QPointF &designCentre)
{
    const qreal k = Screen::designScale();
    const QSize size = m_img->size();
    m_img->move(qRound(designCentre.x() * k - size.width() / 2.0),
                qRound(designCentre.y() * k - size.height() / 2.0));
}

void TestViewController::goMove()
{
    // A second tap while the picture slides would start a second slide and push twice.
    if (m_sliding)
        return;
    m_sliding = true;
    const QPointF from = kAway;
    platform::Animation::start(
        this, slideMs, [this, from](qreal t) { setImgCentre(from + (kOver - from) * t); },
        [this] {
            m_sliding = false;
            setImgCentre(kAway);
            navigationController()->pushViewController(new Test2ViewController, false);
        });
}
