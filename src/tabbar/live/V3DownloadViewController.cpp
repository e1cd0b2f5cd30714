/*
 * Shows one download row and leaves the transfer itself to the shared download manager: the screen
 * passes an address in and paints what comes back. Loading the view fills the navigation bar, then
 * builds the row and shows the progress the manager already holds. A press on the start button
 * hands the manager two blocks, and their reports are queued to the application object before any
 * widget changes. Deleting reads the progress back from the manager instead of assuming zero. The
 * address string ties these calls together, so the row takes it from sampleAddress() throughout.
 */
#include "V3DownloadViewController.h"

#include "common/Extension.h"
#include "network/ServerAddress.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Screen.h"
#include "tabbar/live/core/HSDownloadManager.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

using platform::Screen;

namespace {

// The threshold is QtInfoMsg, so the progress line logged by setviews() is printed by default
// while debug output of this category is not.
Q_LOGGING_CATEGORY(lcDownloads, "velmora.downloads", QtInfoMsg)

} // namespace

V3DownloadViewController::V3DownloadViewController(QObject *parent)
    : RootViewController(parent)
{ }

QString V3DownloadViewController::sampleAddress()
{
    // The path is joined on without a slash, so the base has to end in one.
    return ServerAddress::base() + QStringLiteral("media/sample.mp4");
}

QString V3DownloadViewController::getTitleWithDownloadState(qint32 state)
{
    // While a transfer runs or rests, the title names what the next press does, not the present
    // state: a started one reads "暂停" (pause), a suspended or failed one "开始" (start). Failure
    // shares the start title, so a retry looks like a resume.
    switch (state) {
    case DownloadStateStart:
        return QStringLiteral("暂停");
    case DownloadStateSuspended:
    case DownloadStateFailed:
        return QStringLiteral("开始");
    case DownloadStateCompleted:
        return QStringLiteral("完成");
    default:
        return QString();
    }
}

QString V3DownloadViewController::percentText(double progress)
{
    // A precision of zero rounds to whole percents: 0.456 gives "46%", and 0.996 already gives
    // "100%". Completion is therefore told by the state title, not by this text.
    return QString::asprintf("%.f%%", progress * 100);
}

void V3DownloadViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3DownloadView");
    setNav();
    setviews();
}

void V3DownloadViewController::setNav()
{
    auto *title = new platform::Label(Screen::rect(0, 0, 80, 40), nullptr);
    title->setObjectName("titleLabel");
    title->setText(QStringLiteral("我的下载"));
    title->setAlignment(Qt::AlignCenter);
    title->setTextColor(Extension::colorWithHexString(QStringLiteral("#333333")));
    title->setFontSize(20);
    navigationItem()->setTitleView(title);

    auto *back = new platform::Button(Screen::rect(10, 30, 40, 40), nullptr);
    back->setObjectName("backBtn");
    back->setImage(platform::imageNamed("back"));
    // The insets leave 40 − 22 = 18 units each way, so the arrow is drawn small in the button's
    // top left corner while the whole 40 × 40 square takes the tap.
    back->setImageEdgeInsets(0, 0, Screen::w(22), Screen::w(22));
    connect(back, &platform::Button::clicked, this, &V3DownloadViewController::goBack);
    navigationItem()->setLeftBarButtonItem(new platform::BarButtonItem(back));

    // Drawn without an action.
    auto *message = new platform::Button(Screen::rect(0, 0, 40, 40), nullptr);
    message->setObjectName("messageBtn");
    message->setImage(platform::imageNamed("message"));
    message->setImageEdgeInsets(Screen::w(13), Screen::w(15), Screen::w(9), 0);
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(message));
}

void V3DownloadViewController::setviews()
{
    // The row is laid out in fixed points.
    progressView1 = new platform::ProgressView(QRect(20, 100, 100, 10), view());
    // The row fills 320 points from left to right: the bar takes 20 to 120, the label 130 to 210,
    // the start button 210 to 270 and the delete button 270 to 320. Widening one part means moving
    // those after it.
    progressView1->setObjectName("progressView1");

    progressLabel1 = new platform::Label(QRect(130, 100, 80, 20), view());
    progressLabel1->setObjectName("progressLabel1");

    downloadButton1 = new platform::Button(QRect(210, 100, 60, 40), view());
    downloadButton1->setObjectName("downloadButton1");
    downloadButton1->setTitle(QStringLiteral("开始"));
    downloadButton1->setBackgroundColor(Qt::green);
    connect(downloadButton1, &platform::Button::clicked, this,
            &V3DownloadViewController::download1);

    auto *remove = new platform::Button(QRect(270, 100, 50, 40), view());
    remove->setObjectName("deleteButton1");
    remove->setTitle(QStringLiteral("删除"));
    remove->setBackgroundColor(Qt::red);
    connect(remove, &platform::Button::clicked, this, &V3DownloadViewController::deleteFile1);

    // The manager is asked before anything is pressed, so a part fetched earlier shows at once
    // when the screen is opened again.
    const double progress = HSDownloadManager::sharedInstance().progress(sampleAddress());
    progressLabel1->setText(percentText(progress));
    progressView1->setProgress(float(progress));
    downloadButton1->setTitle(getTitleWithDownloadState(DownloadStateSuspended));
    qCInfo(lcDownloads, "-----%f", progress);
}

void V3DownloadViewController::download1()
{
    download(sampleAddress(), progressLabel1, progressView1, downloadButton1);
}

void V3DownloadViewController::download(const QString &url, platform::Label *progressLabel,
                                        platform::ProgressView *progressView,
                                        platform::Button *button)
{
    // A transfer may outlive this screen: the blocks keep guarded pointers, and touch only
    // what still exists when their turn comes.
    const QPointer<platform::Label> label(progressLabel);
    const QPointer<platform::ProgressView> bar(progressView);
    const QPointer<platform::Button> title(button);
    // The application object is the context of the queued calls because it outlives the screen.
    // The blocks do not capture this screen either; the two text helpers they call are static.
    QObject *app = QCoreApplication::instance();
    HSDownloadManager::sharedInstance().download(
        url,
        [label, bar, app](qint64, qint64, double progress) {
            // Queuing moves the work to the application object's thread, whichever thread reports.
            // The progress is copied into the inner block, and the pointers are tested there, at
            // the moment of use, since the widgets can go while the call waits.
            QMetaObject::invokeMethod(
                app,
                [label, bar, progress] {
                    if (label)
                        label->setText(percentText(progress));
                    if (bar)
                        bar->setProgress(float(progress));
                },
                Qt::QueuedConnection);
        },
        [title, app](DownloadState state) {
            QMetaObject::invokeMethod(
                app,
                [title, state] {
                    if (title)
                        title->setTitle(getTitleWithDownloadState(state));
                },
                Qt::QueuedConnection);
        });
}

// Needs the row built by setviews(), as the widgets are used without a test. The progress is read
// after the deletion, so label and bar show what the manager then reports, and the title goes back
// to "开始".
void V3DownloadViewController::deleteFile1()
{
    HSDownloadManager &manager = HSDownloadManager::sharedInstance();
    manager.deleteFile(sampleAddress());
    const double progress = manager.progress(sampleAddress());
    progressLabel1->setText(percentText(progress));
    progressView1->setProgress(float(progress));
    downloadButton1->setTitle(getTitleWithDownloadState(DownloadStateSuspended));
}

void V3DownloadViewController::goBack()
{
    if (platform::NavigationController *nav = navigationController())
        nav->popViewController(true);
}
