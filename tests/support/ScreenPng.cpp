#include "TestHome.h"
#include "WallTime.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Overhang.h"
#include "platform/ui/Screen.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QtTest>

namespace testsupport {

namespace {

// A picture that a loader still fetches for a view the window shows.
bool picturesOnTheirWay(QWidget *window)
{
    const auto views = window->findChildren<platform::ImageView *>();
    for (const platform::ImageView *view : views) {
        if (view->hasPendingLoad() && view->isVisibleTo(window))
            return true;
    }
    return false;
}

} // namespace

void settleScreen(QWidget *widget)
{
    QWidget *window = widget->window();
    // The pictures on their way arrive first (their cross-dissolves start as they do); the
    // loop runs only while one is missing, so a screen without any sees no events delivered.
    QDeadlineTimer deadline(kWorkWaitMs);
    while (picturesOnTheirWay(window) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    if (picturesOnTheirWay(window))
        qWarning("a picture of the screen did not arrive in time");
    // Fades and slides end as if their time had passed; a completion may start the next one
    // (a spinner's next turn), so this stops after a few rounds.
    for (int round = 0; round < 8 && platform::Animation::finishAll() > 0; ++round)
        QCoreApplication::sendPostedEvents();
}

void resetScreenState()
{
    platform::Application &app = platform::Application::shared();
    app.setStatusBarHidden(false);
    app.setStatusBarStyle(platform::StatusBarStyle::Default);
    app.setNetworkActivityIndicatorVisible(false);
    app.setApplicationIconBadgeNumber(0);
    platform::Device::current().setOrientation(platform::Orientation::Portrait);
    platform::Screen::setPortraitSize(QSize(375, 667));
}

QString saveScreen(QWidget *widget, const QString &name)
{
    settleScreen(widget);

    // What stands out of a parent that does not clip shows on the phone; a view that the
    // widget tree still cuts is a drawing fault of the screen, and fails the test.
    platform::Overhang::install();
    platform::Overhang::flush();
    const QStringList cut = platform::Overhang::cutViews(widget->window());
    if (!cut.isEmpty()) {
        const QString message = QStringLiteral("cut views in %1: %2").arg(name, cut.join("; "));
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    }

    QString dir = qEnvironmentVariable("VELMORA_SCREENS_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath() + "/velmora-screens";
    QDir().mkpath(dir);
    const QString file = dir + '/' + name + ".png";
    // What the widget leaves clear is saved white, as the window it stands in shows it.
    const QPixmap shot = widget->grab();
    QImage picture(shot.size(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(shot.devicePixelRatio());
    picture.fill(Qt::white);
    QPainter(&picture).drawPixmap(0, 0, shot);
    picture.save(file);
    return file;
}

} // namespace testsupport
