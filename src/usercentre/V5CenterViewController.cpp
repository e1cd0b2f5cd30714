/*
 * Runs the user centre page: viewDidLoad() builds the views once, and viewWillAppear() calls
 * getCenter(), which shows the guest or signed-in state and asks for the profile that setCenter()
 * then puts in the header. The user id is read afresh at each decision, so a sign-out needs just a
 * new id and another getCenter(). Clearing the cache goes in three steps: clearCache() starts a
 * spin, its end starts the deletion on a worker, and clearingDone() measures what is left.
 * getCenter() and setCenter() use the header's views unchecked, so the view must be loaded before
 * either is called.
 */
#include "V5CenterViewController.h"

#include "CentreNavBar.h"
#include "common/CurrentUser.h"

#include "V3LoginViewController.h"
#include "V5AboutViewController.h"
#include "V5AdviceViewController.h"
#include "V5CollectViewController.h"
#include "V5EditViewController.h"

#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/CacheClearing.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMouseEvent>
#include <QtMath>
#include <cstdio>

using platform::Screen;
using platform::ViewHelpers::setUserInteractionEnabled;

namespace {

const QString cellIdentifier = QStringLiteral("Centercell");
const QString defaultHead = QStringLiteral("vy_defaultx");
// Must agree with the titles in cellForRowAtIndexPath() and the cases in
// didSelectRowAtIndexPath(); a row beyond the titles would show an empty title and do nothing when
// tapped.
constexpr int rowCount = 4;

platform::UserDefaults &defaults()
{
    return platform::UserDefaults::standard();
}

} // namespace

V5CenterViewController::V5CenterViewController(QObject *parent)
    : RootViewController(parent)
{
    setObjectName("V5CenterViewController");
}

// Defined here, where the classes that the header just forward-declares are complete. The QPointer
// members own nothing, so no view is deleted through them.
V5CenterViewController::~V5CenterViewController() = default;

QString V5CenterViewController::currentUserId()
{
    return CurrentUser::userId();
}

bool V5CenterViewController::isGuest(const QString &uid)
{
    return CurrentUser::isGuestId(uid);
}

void V5CenterViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    setNav();
    setviews();
}

// Runs on each appearance, not just the first, so that a sign-in or a profile edit made on a
// pushed page shows as soon as the user comes back.
void V5CenterViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    platform::Services::analytics().beginLogPageView(QStringLiteral("PageMine"));
    getCenter();
}

void V5CenterViewController::viewWillDisappear(bool animated)
{
    RootViewController::viewWillDisappear(animated);
    platform::Services::analytics().endLogPageView(QStringLiteral("PageMine"));
}

void V5CenterViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("我的"));
    CentreNavBar::setBackButton(this, [this] { goBack(); })->setObjectName("backButton");

    // The bar shows its items' widgets itself; the button sits in a holder so that hiding it
    // stays in force.
    auto *holder = new QWidget;
    holder->setObjectName("editHolder");
    holder->resize(Screen::rect(0, 0, 40, 40).size());
    m_editbtn = new platform::Button(Screen::rect(0, 0, 40, 40), holder);
    m_editbtn->setObjectName("editbtn");
    m_editbtn->setImage(platform::imageNamed(QStringLiteral("V5edit")));
    // At the right edge; the 5 units the phone lets it hang out on the right are taken up
    // on the left, as a widget cannot paint beyond its bounds.
    m_editbtn->setImageEdgeInsets(Screen::w(9), Screen::w(29 - 5), Screen::w(13), 0);
    connect(m_editbtn, &platform::Button::clicked, this, &V5CenterViewController::goEdit);
    // Just the first state; getCenter() sets it again whenever the page appears or the user signs
    // out.
    m_editbtn->setHidden(isGuest(currentUserId()));
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(holder));
}

// Builds the views with placeholder texts and the default head picture; getCenter() and
// setCenter() later change these same views. The order matters in places: the labels must exist
// before layoutHeaderLabels() measures them, and the sign-out button comes after the table because
// it lies over it.
void V5CenterViewController::setviews()
{
    QWidget *root = view();
    platform::ViewHelpers::setBackgroundColor(root, QColor::fromRgbF(0.95, 0.95, 0.95));

    m_header = new platform::View;
    m_header->setObjectName("headerView");
    // Five units taller than the picture below, which leaves a strip of the page's background
    // between the picture and the first row.
    m_header->resize(root->width(), qRound(Screen::w(185)));

    auto *picture
        = new platform::ImageView(platform::imageNamed(QStringLiteral("Taphead")), m_header);
    picture->setObjectName("headerPicture");
    picture->setGeometry(Screen::rect(0, 0, 320, 180));

    m_headImg = new platform::ImageView(platform::imageNamed(defaultHead), m_header);
    m_headImg->setObjectName("headImg");
    // Centred in the 320-unit design width: 127 + 66 / 2 = 160. The corner radius of half the
    // width makes the square a circle.
    m_headImg->setGeometry(Screen::rect(127, 38, 66, 66));
    m_headImg->setContentMode(platform::ContentMode::ScaleAspectFill);
    m_headImg->setCornerRadius(m_headImg->width() / 2.0);
    m_headImg->setClipsToBounds(true);
    // The flag is tested inside the handler because getCenter() switches it off for a guest, who
    // has no profile to edit.
    m_headImg->setTapHandler([this] {
        if (platform::ViewHelpers::isUserInteractionEnabled(m_headImg))
            goEdit();
    });

    m_loginUname = new platform::Button(m_header);
    m_loginUname->setObjectName("loginUname");
    m_loginUname->setTitle(QStringLiteral("昵称"));
    m_loginUname->setTitleColor(Qt::white);
    m_loginUname->setTitleFont(platform::ViewHelpers::systemFont(14));
    connect(m_loginUname, &platform::Button::clicked, this, &V5CenterViewController::nameTapped);

    m_jieshao = new platform::Label(m_header);
    m_jieshao->setObjectName("jieshao");
    m_jieshao->setText(QStringLiteral("一句话介绍自己"));
    m_jieshao->setTextColor(Qt::white);
    m_jieshao->setFontSize(12);
    m_jieshao->setAlignment(Qt::AlignCenter);
    // Two filters with different tasks: on the signature it turns a mouse release into a tap, on
    // the header it catches a change of width. Both end in eventFilter().
    m_jieshao->installEventFilter(this);
    m_header->installEventFilter(this);
    layoutHeaderLabels();

    m_table = new platform::TableView(root);
    m_table->setObjectName("tableView");
    m_table->setBackgroundColor(Qt::transparent);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setTableHeaderView(m_header);
    m_table->setSeparatorStyle(platform::TableView::SeparatorStyle::None);

    m_exitBtn = new platform::Button(root);
    m_exitBtn->setObjectName("exitBtn");
    m_exitBtn->setBackgroundColor(Extension::hex("#f25771"));
    m_exitBtn->setCornerRadius(4);
    m_exitBtn->setTitle(QStringLiteral("退出登录"));
    m_exitBtn->setTitleColor(Qt::white);
    m_exitBtn->setTitleFont(platform::ViewHelpers::systemFont(14));
    connect(m_exitBtn, &platform::Button::clicked, this, &V5CenterViewController::exit);
    // Set once, with the view at the screen's size as it is built.
    const QRect bounds = view()->rect();
    m_table->setGeometry(0, 0, bounds.width(), qMax(0, bounds.height() - qRound(Screen::w(50))));
    m_exitBtn->setGeometry(Screen::rect(10, 430, 300, 44));
    // The table and the button are siblings and their areas can overlap, so the button is raised
    // to stay visible and to receive its own clicks.
    m_exitBtn->raise();
}

// The nickname and the signature stay centred under the picture at their designed places,
// as wide as their texts; each is as tall as its font needs, so no text is cut.
void V5CenterViewController::layoutHeaderLabels()
{
    if (!m_header)
        return;
    const int headerWidth = m_header->width();
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the + 1.
    const qreal nameTop = m_headImg->geometry().bottom() + 1 + Screen::w(5);
    const qreal nameHeight = Screen::w(15);
    const QSize nameSize = m_loginUname->sizeHint();
    const int nameH = qMax(qRound(nameHeight), nameSize.height());
    const int nameY = qRound(nameTop + nameHeight / 2 - nameH / 2.0);
    m_loginUname->setGeometry((headerWidth - nameSize.width()) / 2, nameY, nameSize.width(), nameH);

    const qreal signTop = nameTop + nameHeight + Screen::w(5);
    const qreal signHeight = Screen::w(10);
    const QSize signSize = m_jieshao->sizeThatFits(0);
    const int signH = qMax(qRound(signHeight), signSize.height());
    const int signY = qRound(signTop + signHeight / 2 - signH / 2.0);
    m_jieshao->setGeometry((headerWidth - signSize.width()) / 2, signY, signSize.width(), signH);
}

// What a tap on the nickname does was decided by the last getCenter(): sign in for a guest, edit
// for a signed-in user. Before the first getCenter() the action is None and a tap does nothing.
void V5CenterViewController::nameTapped()
{
    if (m_nameAction == NameAction::Log)
        goLog();
    else if (m_nameAction == NameAction::Edit)
        goEdit();
}

bool V5CenterViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The table gives its header the table's width only once it is laid out; the labels
    // stay centred on whatever width the header takes.
    if (event->type() == QEvent::Resize && watched == m_header) {
        layoutHeaderLabels();
        // Returning false lets the header handle the resize itself as well. The labels are moved
        // inside the header, which does not resize it, so this cannot call itself again.
        return false;
    }
    // The type first: a label on its way out still sends events, and is no Label by then.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_jieshao
        && platform::ViewHelpers::isUserInteractionEnabled(m_jieshao)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A press that began on the label but was let go outside it is not a tap. The release is
        // still consumed by the return below.
        if (m_jieshao->rect().contains(mouse->position().toPoint()))
            goEdit();
        return true;
    }
    return RootViewController::eventFilter(watched, event);
}

// Sets what can be known without the server first, then sends the request, so the guest or
// signed-in controls are right even when the reply is late or fails. The id is read once and used
// for both the state and the request; the reply handler compares it with the id that holds by
// then.
void V5CenterViewController::getCenter()
{
    const QString uid = currentUserId();
    const QVariantMap params {{QStringLiteral("user_id"), uid},
                              {QStringLiteral("current_id"), uid}};
    const QVariantMap dic = QDV::dataForm(params);

    m_nameAction = NameAction::None;
    if (isGuest(uid)) {
        m_loginUname->setTitle(QStringLiteral("点击登录"));
        m_nameAction = NameAction::Log;
        m_headImg->setImage(platform::imageNamed(defaultHead));
        setUserInteractionEnabled(m_headImg, false);
        setUserInteractionEnabled(m_jieshao, false);
        m_jieshao->setHidden(true);
        m_exitBtn->setHidden(true);
        m_editbtn->setHidden(true);
    } else {
        // The signature and the sign-out button, if a guest state has hidden them, stay hidden
        // here. setCenter() shows them once the profile is in.
        m_nameAction = NameAction::Edit;
        setUserInteractionEnabled(m_headImg, true);
        setUserInteractionEnabled(m_jieshao, true);
        m_editbtn->setHidden(false);
    }
    // The guest branch has changed the nickname's text, and with it the width that centring
    // depends on.
    layoutHeaderLabels();

    // The page may be popped and deleted while the request is under way; the guard then reads as
    // null and the reply is dropped.
    QPointer<V5CenterViewController> guard(this);
    QDVNetworkManager::share()->V3postCenter(
        dic,
        [guard, uid](const QVariant &result, bool success) {
            // A reply for a user who is no longer the one signed in (a sign-out or another
            // sign-in came in between) would bring back a header that is not theirs.
            if (!guard || !success || currentUserId() != uid)
                return;
            guard->setCenter(result.toMap());
        },
        this);
}

// A key missing from the record reads as an empty string, so the old text is replaced and not
// kept. An empty or unloaded head picture has the default one to fall back on.
void V5CenterViewController::setCenter(const QVariantMap &dic)
{
    m_loginUname->setTitle(dic.value(QStringLiteral("nickname")).toString());
    const QString head = dic.value(QStringLiteral("headportrait")).toString();
    ImageLoader::setImage(m_headImg, head, platform::imageNamed(defaultHead));
    // The address of the head picture is kept in the defaults, not the picture itself.
    defaults().setObject(head, QString(DefaultsKeys::myHead));
    m_jieshao->setText(dic.value(QStringLiteral("label")).toString());
    m_jieshao->setHidden(false);
    m_exitBtn->setHidden(false);
    // Comes last because it measures the nickname and signature set above.
    layoutHeaderLabels();
}

int V5CenterViewController::numberOfRowsInSection(platform::TableView *, int)
{
    return rowCount;
}

qreal V5CenterViewController::heightForRowAtIndexPath(platform::TableView *,
                                                      const platform::IndexPath &)
{
    return Screen::w(44);
}

platform::TableViewCell *
V5CenterViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                              const platform::IndexPath &path)
{
    platform::TableViewCell *cell = tableView->dequeueReusableCell(cellIdentifier);
    if (!cell)
        cell = new platform::TableViewCell(platform::TableViewCell::Style::Value1, cellIdentifier);
    // A reused cell brings the views of another row.
    qDeleteAll(cell->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::white);

    static const QStringList titles {QStringLiteral("我的收藏"), QStringLiteral("建议反馈"),
                                     QStringLiteral("清理缓存"), QStringLiteral("关于Velmora")};
    const int row = path.row;
    auto *title = new platform::Label(cell);
    title->setObjectName("rowTitle");
    // The first row's title sits two units lower than the others.
    title->setGeometry(Screen::rect(10, row == 0 ? 14 : 12, 100, 20));
    title->setText(titles.value(row));
    title->setTextColor(Extension::hex("#333333"));
    title->setFontSize(14);

    auto *line = new platform::View(cell);
    line->setObjectName("rowLine");
    // The last unit of the 44-unit row: 43 + 1 = 44. It must move if the row height changes.
    line->setGeometry(Screen::rect(0, 43, 320, 1));
    line->setBackgroundColor(Extension::hex("#eaeaea"));

    if (row == 2) {
        m_huancunStr = new platform::Label(cell);
        m_huancunStr->setObjectName("huancunStr");
        m_huancunStr->setGeometry(Screen::rect(80, 14, 225, 20));
        m_huancunStr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_huancunStr->setTextColor(Extension::hex("#999999"));
        m_huancunStr->setFontSize(14);
        // Measured anew whenever this row is built, by walking the folder on the calling thread,
        // so the text never comes from a stored figure.
        m_huancunStr->setText(cacheSizeText(cacheTotal()));

        m_clearImg = new platform::ImageView(platform::imageNamed(QStringLiteral("V5cache")), cell);
        m_clearImg->setObjectName("clearImg");
        m_clearImg->setGeometry(Screen::rect(280, 17, 13, 13));
        m_clearImg->setHidden(true);
        // The row can be rebuilt while the spin runs, for example by a reload. It must then come
        // up in the clearing state, with the icon in place of the size, or it would disagree with
        // clearCache().
        if (isClearing()) {
            m_clearImg->setHidden(false);
            m_huancunStr->setHidden(true);
        }
    } else {
        auto *arrow
            = new platform::ImageView(platform::imageNamed(QStringLiteral("jiantou")), cell);
        arrow->setObjectName("jiantou");
        arrow->setGeometry(Screen::rect(300, 17, 8, 13));
    }
    return cell;
}

// Collections and feedback belong to an account, so a guest is sent to sign in instead and no
// visit is counted. Clearing the cache and the about page are open to everyone.
void V5CenterViewController::didSelectRowAtIndexPath(platform::TableView *,
                                                     const platform::IndexPath &path)
{
    const bool guest = isGuest(currentUserId());
    switch (path.row) {
    case 0:
        if (guest) {
            goLog();
            return;
        }
        platform::Services::analytics().event(QStringLiteral("MineCollect"));
        navigationController()->pushViewController(new V5CollectViewController, true);
        break;
    case 1:
        if (guest) {
            goLog();
            return;
        }
        platform::Services::analytics().event(QStringLiteral("MineAdvice"));
        navigationController()->pushViewController(new V5AdviceViewController, true);
        break;
    case 2:
        clearCache();
        break;
    case 3:
        platform::Services::analytics().event(QStringLiteral("MineAbout"));
        navigationController()->pushViewController(new V5AboutViewController, true);
        break;
    default:
        break;
    }
}

QString V5CenterViewController::cacheFolderPath()
{
    return CacheClearing::folderPath();
}

qint64 V5CenterViewController::fileSizeAtPath(const QString &path)
{
    // One look at the item itself: a missing item reads as 0, a link as its own size.
    return QDV::fileSize(path);
}

// Adds up in 64-bit integers and converts once at the end, so many small files are not lost to
// float rounding. A float holds whole numbers exactly up to 16777216; beyond that the result is
// rounded, which the text in whole megabytes hardly shows.
float V5CenterViewController::folderSizeAtPath(const QString &path)
{
    if (!QFileInfo::exists(path))
        return 0;
    qint64 sum = 0;
    // Hidden and System bring in hidden files and broken links, which the default filter would
    // leave out. Links to folders are counted but not entered, as FollowSymlinks is not given.
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        sum += fileSizeAtPath(it.next());
    return float(sum);
}

// The unit is chosen before rounding: 1048576 gives "1MB", but 1048575 is still below the limit
// and gives "1024KB". Halves go to the even number, so 2560 bytes (2.5) read "2KB" and 3584 bytes
// (3.5) read "4KB". The buffer has room for the largest float.
QString V5CenterViewController::cacheSizeText(float total)
{
    // The C library's "%.f" (halves go to the even neighbour), as the platform formats it;
    // Qt's own formatting would round halves up.
    char text[64];
    if (total >= 1048576.0f)
        std::snprintf(text, sizeof text, "%.fMB", double(total / 1048576.0f));
    else
        std::snprintf(text, sizeof text, "%.fKB", double(total / 1024.0f));
    return QString::fromLatin1(text);
}

float V5CenterViewController::cacheTotal()
{
    return float(ImageLoader::shared().sizeInBytes()) + folderSizeAtPath(cacheFolderPath());
}

// True just while the icon spins. The deletion on the worker comes after the spin and is not
// covered, so a row built during it shows a size.
bool V5CenterViewController::isClearing() const
{
    return m_spin && m_spin->isRunning();
}

// Can be called while the cache row has no cell: the icon and the size are then skipped, and the
// caches are cleared all the same.
void V5CenterViewController::clearCache()
{
    platform::Services::analytics().event(QStringLiteral("MineClean"));
    if (m_clearImg)
        m_clearImg->setHidden(false);
    if (m_huancunStr)
        m_huancunStr->setHidden(true);
    // A new spin replaces the one running; the replaced spin ends at once and clears, which
    // shows the size again while the new spin turns, until it too ends and clears.
    if (isClearing()) {
        m_spin->cancel();
        animationDidStop();
    }
    QPointer<platform::ImageView> icon = m_clearImg;
    // The fraction of 5 * t keeps the angle below one full turn: at t = 0.3 it is 1.5 - 1 = 0.5,
    // half a turn. The linear curve gives the turns equal time, 2000 ms / 5 = 400 ms.
    m_spin = platform::Animation::start(
        this, clearSpinMs,
        [icon](qreal t) {
            // Five turns, one every 0.4 seconds.
            if (icon)
                icon->setRotation(2 * M_PI * (5 * t - qFloor(5 * t)));
        },
        [this] { animationDidStop(); }, platform::Animation::Curve::Linear);
}

// Reached from the end of a spin and directly from clearCache() when a new spin replaces a running
// one. The worker's success flag is ignored because clearingDone() measures the caches again, so
// whatever could not be deleted still shows in the size.
void V5CenterViewController::animationDidStop()
{
    // Ten thousand cached files take longer than a frame may, so the files go on a worker;
    // the row shows the size again once they are gone.
    CacheClearing::clearCachesInBackground(this, [this](bool) { clearingDone(); });
}

// The pointers are tested because the row's cell may have been reused or rebuilt since the
// clearing began.
void V5CenterViewController::clearingDone()
{
    if (m_huancunStr) {
        m_huancunStr->setText(cacheSizeText(cacheTotal()));
        m_huancunStr->setHidden(false);
    }
    if (m_clearImg) {
        m_clearImg->setRotation(0);
        m_clearImg->setHidden(true);
    }
}

void V5CenterViewController::exit()
{
    auto *alert
        = new platform::AlertView(QString(), QStringLiteral("您确定要退出Velmora吗"), view());
    alert->setObjectName("signOutAlert");
    // The order of the two addButton() calls fixes the indexes: cancel is 0 and confirm is 1, the
    // one alertViewClickedButtonAtIndex() acts on.
    alert->setCancelButtonIndex(alert->addButton(QStringLiteral("取消")));
    alert->addButton(QStringLiteral("确定"));
    alert->setDelegate(this);
    alert->show();
}

void V5CenterViewController::alertViewClickedButtonAtIndex(platform::AlertView *, int buttonIndex)
{
    if (buttonIndex != 1)
        return;
    // The guest id must be stored before getCenter() runs, since getCenter() reads the id to
    // choose the state. The change also makes a profile reply still under way for the old user
    // fail its id check.
    defaults().setObject(QString(DefaultsKeys::guestUserId), QString(DefaultsKeys::vy_userid));
    PublicData::share().tokenid = QString();
    getCenter();
}

// Has no guest check of its own. Guests are kept out by getCenter(), which hides the edit button,
// switches off taps on the picture and signature, and gives the nickname the sign-in action.
void V5CenterViewController::goEdit()
{
    platform::Services::analytics().event(QStringLiteral("MineEdit"));
    navigationController()->pushViewController(new V5EditViewController, true);
}

// Checks the id again at the time of the tap, so someone who has signed in meanwhile is not shown
// the login page.
void V5CenterViewController::goLog()
{
    if (!isGuest(currentUserId()))
        return;
    navigationController()->pushViewController(new V3LoginViewController, true);
}

void V5CenterViewController::goBack()
{
    navigationController()->popViewController(true);
}
