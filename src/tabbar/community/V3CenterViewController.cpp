/*
 * Builds the user's own page and keeps it in step with the server: every appearance runs
 * getCenter, whose reply fills the picture, the name and the host flag. Both edits, of the name
 * and of the picture, end in saveProfileEdit, which runs getCenter again on success. A new picture
 * takes the longer path: picker, sendImg, a file written on a worker, uploadWritten, then the
 * upload. Entries that need an account ask sendGuestToSignIn first. Replies can arrive after the
 * screen has gone or the user has changed, so they check a guarded pointer, and what they show or
 * flag also depends on the user id.
 */
#include "V3CenterViewController.h"

#include "V2SelectViewController.h"
#include "V3AboutViewController.h"
#include "V3ActiveViewController.h"
#include "V3CollectionViewController.h"
#include "V3CommentViewController.h"

#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "common/QDVFiles.h"
#include "common/QDVText.h"
#include "common/QDVWire.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/PendingWork.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/CacheClearing.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "tabbar/TabbarViewController.h"
#include "tabbar/content/V3BigVViewController.h"
#include "tabbar/content/V3MessViewController.h"
#include "tabbar/content/V3VideoViewController.h"
#include "tabbar/live/V3DownloadViewController.h"
#include "tabbar/wallet/V2MyPageViewController.h"
#include "usercentre/CentreNavBar.h"
#include "usercentre/HeadPicturePicker.h"
#include "usercentre/V3LoginViewController.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QThreadPool>
#include <limits>

using platform::Screen;

namespace {

const QString kDefaultHead = QStringLiteral("vy_defaultx");

platform::Button *textButton(const QString &title, const QRect &frame, QWidget *parent,
                             const QColor &color, qreal fontSize)
{
    auto *button = new platform::Button(frame, parent);
    button->setTitle(title);
    button->setTitleColor(color);
    button->setTitleFont(platform::ViewHelpers::systemFont(fontSize));
    return button;
}

// The picture's name also becomes the object name; a caller that wants another one sets it
// afterwards.
platform::ImageView *icon(const QString &name, const QRect &frame, QWidget *parent)
{
    auto *view = new platform::ImageView(platform::imageNamed(name), parent);
    view->setObjectName(name);
    view->setGeometry(frame);
    return view;
}

} // namespace

V3CenterViewController::V3CenterViewController(QObject *parent)
    : RootViewController(parent)
{ }

V3CenterViewController::~V3CenterViewController() = default;

// The path depends only on the folder and the id, so a user's next picture is written over the
// last one.
QString V3CenterViewController::uploadPath(const QString &userId)
{
    // The id names the file, so it is made safe first: no id can leave "TaviAmr".
    return CacheClearing::folderPath() + QStringLiteral("/temp") + QDV::safeFileStem(userId)
        + QStringLiteral(".png");
}

void V3CenterViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3CenterViewControllerView");
    platform::ViewHelpers::setBackgroundColor(view(), Qt::white);
    m_folderPath = CacheClearing::folderPath();
    setNav();
    setviews();
}

void V3CenterViewController::viewWillAppear(bool animated)
{
    // Asking on every appearance means that coming back from the sign-in page shows the profile of
    // whoever is signed in now.
    RootViewController::viewWillAppear(animated);
    getCenter();
}

void V3CenterViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("我的"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });
    auto *mes = new platform::Button(Screen::rect(0, 0, 23, 20), nullptr);
    mes->setObjectName("mesBtn");
    mes->setBackgroundImage(platform::imageNamed(QStringLiteral("V4guangbo")));
    connect(mes, &platform::Button::clicked, this, &V3CenterViewController::goMes);
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(mes));
}

void V3CenterViewController::setviews()
{
    m_scrollV = new platform::ScrollView(view());
    m_scrollV->setObjectName("scrollV");
    m_scrollV->setGeometry(view()->rect());
    // The lowest row starts at 432 and is 15 high, so it ends at 447, inside these 500 units.
    m_scrollV->setContentSize(QSizeF(0, Screen::w(500)));
    QWidget *content = m_scrollV->contentView();

    icon(QStringLiteral("Taphead"), Screen::rect(0, 0, 320, 180), content);

    m_headImg = new platform::ImageView(platform::imageNamed(kDefaultHead), content);
    m_headImg->setObjectName("headImg");
    m_headImg->setGeometry(Screen::rect(127, 18, 66, 66));
    m_headImg->setContentMode(platform::ContentMode::ScaleAspectFill);
    // Half of the 66-unit side, which makes the square a circle; the clipping set next cuts the
    // picture to it.
    m_headImg->setCornerRadius(Screen::w(33));
    m_headImg->setClipsToBounds(true);
    m_headImg->setTapHandler([this] { modifyHeadPic(); });

    // The badge's right edge, 175 + 18 = 193, meets the picture's, 127 + 66. It stays hidden until
    // applyHostFlag says otherwise.
    m_bigV = icon(QStringLiteral("BigV"), Screen::rect(175, 65, 18, 18), content);
    m_bigV->setObjectName("bigV");
    m_bigV->setHidden(true);

    m_username = new QLineEdit(content);
    m_username->setObjectName("username");
    m_username->setFrame(false);
    // At rest the name is only displayed; editName enables the field when the pencil is pressed.
    m_username->setEnabled(false);
    // A text field on the phone has no length limit; Qt's default would cut a long name.
    m_username->setMaxLength(std::numeric_limits<int>::max());
    m_username->setAlignment(Qt::AlignCenter);
    m_username->setFont(platform::ViewHelpers::systemFont(16));
    m_username->setPlaceholderText(QStringLiteral("请设置名字"));
    QPalette palette = m_username->palette();
    // Qt draws a disabled field from its own colour group, and this one is disabled most of the
    // time, so white is set for all three groups.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, Qt::white);
        palette.setColor(group, QPalette::PlaceholderText, Qt::white);
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    m_username->setPalette(palette);
    m_username->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; color: white; }"));
    platform::ViewHelpers::setAlpha(m_username, 0.5);
    // Both typing and a name set by getCenter pass through here, so the field and its pencil
    // follow every change of text.
    connect(m_username, &QLineEdit::textChanged, this, &V3CenterViewController::layoutName);
    connect(m_username, &QLineEdit::returnPressed, this, [this] { textFieldShouldReturn(); });

    // Only the size counts here; layoutName moves the pencil beside the name.
    m_editBtn = new platform::Button(Screen::rect(0, 0, 18, 18), content);
    m_editBtn->setObjectName("editBtn");
    m_editBtn->setBackgroundImage(platform::imageNamed(QStringLiteral("V3edit")));
    connect(m_editBtn, &platform::Button::clicked, this, &V3CenterViewController::editName);
    layoutName();

    // The wallet and the featured-host group, on the header picture.
    icon(QStringLiteral("V3sheep"), Screen::rect(45, 140, 22, 22), content);
    auto *package = textButton(QStringLiteral("我的羊毛"), Screen::rect(70, 142, 70, 20), content,
                               Qt::white, 14);
    package->setObjectName("packageBtn");
    connect(package, &platform::Button::clicked, this, &V3CenterViewController::myPackage);
    // The divider's middle is 159.5 + 0.5 = 160, the centre of the 320-unit header.
    auto *line = new platform::View(Screen::rect(159.5, 140, 1, 25), content);
    line->setObjectName("groupLine");
    line->setBackgroundColor(QColor::fromRgbF(0.73, 0.67, 0.60));
    icon(QStringLiteral("V3bigV"), Screen::rect(195, 140, 22, 22), content);
    m_vBtn = textButton(QStringLiteral("申请大V"), Screen::rect(220, 142, 70, 20), content,
                        Qt::white, 14);
    m_vBtn->setObjectName("vBtn");
    connect(m_vBtn, &platform::Button::clicked, this, &V3CenterViewController::applyV);

    struct Row
    {
        const char *name;
        QString title;
        qreal y;
        void (V3CenterViewController::*action)();
    };
    // Rows are 53 units apart, from 220 to 432. A new row below the last one also has to fit the
    // content height set at the top of this method.
    const Row rows[] = {
        {"activeBtn", QStringLiteral("我的活动"), 220, &V3CenterViewController::goActive},
        {"videoBtn", QStringLiteral("我的预约"), 273, &V3CenterViewController::goVideo},
        {"commentBtn", QStringLiteral("我的评论"), 326, &V3CenterViewController::goComment},
        {"collectionBtn", QStringLiteral("我的收藏"), 379, &V3CenterViewController::goCollection},
        {"setBtn", QStringLiteral("我的设置"), 432, &V3CenterViewController::goSet},
    };
    const QColor rowColor = Extension::colorWithHexString(QStringLiteral("#333333"));
    for (const Row &row : rows) {
        auto *button
            = textButton(row.title, Screen::rect(125, row.y, 70, 15), content, rowColor, 16);
        button->setObjectName(row.name);
        connect(button, &platform::Button::clicked, this, row.action);
    }
    createSetting();
}

void V3CenterViewController::createSetting()
{
    // The panel is a child of the scrolled content, so it moves with the page. It is built once
    // and then only shown and hidden, by goSet and closeTip.
    m_settingView = new platform::View(Screen::rect(50, 80, 217, 341), m_scrollV->contentView());
    m_settingView->setObjectName("settingView");
    m_settingView->setHidden(true);

    // The transparency belongs to a backdrop of its own because on the panel it would fade the
    // entries too. Being the first child, it lies beneath the icons and buttons made after it.
    auto *backdrop = new platform::Label(m_settingView->rect(), m_settingView);
    backdrop->setObjectName("settingBackdrop");
    backdrop->setBackgroundColor(Qt::black);
    platform::ViewHelpers::setAlpha(backdrop, 0.9);

    struct Entry
    {
        const char *name;
        QString image;
        QRect iconFrame;
        QString title;
        qreal y;
        void (V3CenterViewController::*action)();
    };
    // Frames are relative to the panel, not the page, and the entries are 57 units apart: 70, 127
    // and 184.
    const Entry entries[] = {
        {"cleanBtn", QStringLiteral("V3Sclean"), Screen::rect(60, 70, 18, 16),
         QStringLiteral("清除缓存"), 70, &V3CenterViewController::cleanCach},
        {"aboutBtn", QStringLiteral("V3Sabout"), Screen::rect(60, 127, 16, 16),
         QStringLiteral("关于Velmora"), 127, &V3CenterViewController::about},
        {"exitBtn", QStringLiteral("V3Sexit"), Screen::rect(60, 184, 16, 16),
         QStringLiteral("退出登录"), 184, &V3CenterViewController::exit},
    };
    for (const Entry &entry : entries) {
        icon(entry.image, entry.iconFrame, m_settingView);
        auto *button = textButton(entry.title, Screen::rect(90, entry.y, 65, 15), m_settingView,
                                  Qt::white, 16);
        button->setObjectName(entry.name);
        connect(button, &platform::Button::clicked, this, entry.action);
    }
    // Centred in the panel: 98 + 21 / 2 is 108.5, half of its 217 units.
    auto *close = new platform::Button(Screen::rect(98, 276, 21, 21), m_settingView);
    close->setObjectName("closeBtn");
    close->setBackgroundImage(platform::imageNamed(QStringLiteral("V3Sclose")));
    connect(close, &platform::Button::clicked, this, &V3CenterViewController::closeTip);
}

void V3CenterViewController::viewDidLayoutSubviews()
{
    RootViewController::viewDidLayoutSubviews();
    // The scroll view keeps the frame it was built with (the screen's bounds); only the
    // name, placed by constraints, is laid out again.
    layoutName();
}

// The field is as wide as its text (or placeholder), centred on the content, 14 units below
// the picture; the pencil sits 8 units to its right. An endless name would push the pencil
// off the screen, so the field never grows past what leaves room for it.
void V3CenterViewController::layoutName()
{
    // Nothing is placed until setviews has made the field, the scroll view and the picture it is
    // measured from.
    if (!m_username || !m_scrollV || !m_headImg)
        return;
    const QFontMetrics metrics(m_username->font());
    // An empty field is measured by its placeholder, otherwise the hint would be cut to a few
    // pixels.
    const QString shown
        = m_username->text().isEmpty() ? m_username->placeholderText() : m_username->text();
    // The pencil's gap and side are taken off twice because the field is centred. At one pixel a
    // unit and a width of 320, room is 320 - 2 * 26 = 268: the longest name runs from 26 to 294
    // and the pencil from 302 to 320, just inside the edge.
    const int room = m_scrollV->width() - 2 * qRound(Screen::w(8 + 18));
    // QLineEdit keeps two pixels a side and one for the cursor.
    const int width = qMin(metrics.horizontalAdvance(shown) + 6, qMax(0, room));
    const int height = qMax(qRound(Screen::w(18)), metrics.height());
    // QRect's bottom() is the last row inside the rectangle, hence the + 1. At one pixel a unit
    // the picture ends at 18 + 66 = 84 and the name starts at 98.
    const int top = m_headImg->geometry().bottom() + 1 + qRound(Screen::w(14));
    const int x = (m_scrollV->width() - width) / 2;
    m_username->setGeometry(x, top, width, height);
    // The field is at least this high, so the offset that centres the pencil on it is never
    // negative.
    const int side = qRound(Screen::w(18));
    if (m_editBtn)
        m_editBtn->setGeometry(x + width + qRound(Screen::w(8)), top + (height - side) / 2, side,
                               side);
}

void V3CenterViewController::getCenter()
{
    const QString sentFor = CurrentUser::userId();
    // A guest is sent as an empty id, while sentFor keeps the stored one, so the check in the
    // reply works for guests as well.
    const QString uid = CurrentUser::isGuestId(sentFor) ? QString() : sentFor;
    const QVariantMap params {{QStringLiteral("user_id"), uid},
                              {QStringLiteral("current_id"), uid}};
    QPointer<V3CenterViewController> guard(this);
    QDVNetworkManager::share()->V3postCenter(
        QDV::dataForm(params),
        [guard, sentFor](const QVariant &result, bool success) {
            // A reply for someone who is no longer signed in would show (and flag) a profile
            // that is not theirs.
            if (!guard || !success || CurrentUser::userId() != sentFor)
                return;
            const QVariantMap info = result.toMap();
            guard->m_headStr = QDV::textValue(info.value(QStringLiteral("headportrait")));
            ImageLoader::setImage(guard->m_headImg, guard->m_headStr,
                                  platform::imageNamed(kDefaultHead));
            // A changed text fires textChanged, which runs layoutName, so the name is centred
            // again without a call here.
            guard->m_username->setText(QDV::textValue(info.value(QStringLiteral("nickname"))));
            guard->applyHostFlag(QDV::isText1(info.value(QStringLiteral("is_v"))));
        },
        this);
}

// The one place that keeps the shared flag, the badge and the button's caption in agreement. For a
// host the button's interaction is left as it is; otherwise it is switched on.
void V3CenterViewController::applyHostFlag(bool host)
{
    PublicData::share().is_v = host;
    m_bigV->setHidden(!host);
    m_vBtn->setTitle(host ? QStringLiteral("我是大V") : QStringLiteral("申请大V"));
    if (!host)
        platform::ViewHelpers::setUserInteractionEnabled(m_vBtn, true);
}

// True means the sign-in page has been pushed instead, and the caller must stop; false means a
// signed-in user, and the caller goes on.
bool V3CenterViewController::sendGuestToSignIn()
{
    if (!CurrentUser::isGuest())
        return false;
    push(new V3LoginViewController);
    return true;
}

// Takes over the screen it is given: without a navigation controller to hold it, the screen is
// deleted at once. Callers can pass a new object straight in, but must not touch it afterwards.
void V3CenterViewController::push(platform::ViewController *screen)
{
    if (platform::NavigationController *nav = navigationController())
        nav->pushViewController(screen, true);
    else
        delete screen;
}

void V3CenterViewController::editName()
{
    if (sendGuestToSignIn())
        return;
    // Enabling comes first because Qt gives no focus to a disabled widget.
    m_username->setEnabled(true);
    m_username->setFocus(Qt::OtherFocusReason);
}

// Sends the typed name when return is pressed. The type "nickname" keeps saveProfileEdit from
// attaching a picture file. The field loses its focus but stays enabled until touchesBegan turns
// it off.
bool V3CenterViewController::textFieldShouldReturn()
{
    // Sent as typed: no length, emptiness or character check.
    saveProfileEdit({{QStringLiteral("nickname"), m_username->text()},
                     {QStringLiteral("user_id"), CurrentUser::userId()},
                     {QStringLiteral("type"), QStringLiteral("nickname")}});
    m_username->clearFocus();
    return false;
}

// Ends the editing without sending anything: the typed text stays in the field until a profile
// reply replaces it.
void V3CenterViewController::touchesBegan(QMouseEvent *)
{
    if (m_username)
        m_username->setEnabled(false);
}

// Sends one edit, told apart by its "type". For "headportrait" m_imgPath must already name the
// written file, because the path is read from there and not from params.
void V3CenterViewController::saveProfileEdit(const QVariantMap &params)
{
    QVariantMap dic = QDV::dataForm(params);
    if (params.value(QStringLiteral("type")) == QLatin1String("headportrait"))
        dic.insert(QStringLiteral("file"), m_imgPath);
    // Remembered at sending, so the reply can tell whether the same user is still signed in.
    const QString sentFor = CurrentUser::userId();
    QPointer<V3CenterViewController> guard(this);
    QDVNetworkManager::share()->V3xinxiFile(
        dic,
        [guard, sentFor](const QVariant &result, bool success) {
            if (!guard)
                return;
            if (!success) {
                // On a failure the result itself is shown as the message, and the profile is not
                // read again.
                Toast::showTitle(QStringLiteral("3"), QDV::textValue(result), guard->view(), 2.0f);
                return;
            }
            // The page then shows what the server holds, not what was typed or picked.
            guard->getCenter();
            // getCenter checks the user for itself; the shared flag set here needs its own check,
            // or it would describe someone who has since signed out.
            if (CurrentUser::userId() == sentFor)
                PublicData::share().is_v
                    = QDV::isText1(result.toMap().value(QStringLiteral("is_v")));
        },
        this);
}

void V3CenterViewController::modifyHeadPic()
{
    if (sendGuestToSignIn())
        return;
    auto *picker = new V2SelectViewController;
    picker->setDelegate(this);
    // The picker comes as the root of a navigation controller of its own.
    platform::ViewController *presenter = navigationController();
    // Outside a navigation controller the page presents the picker itself.
    if (!presenter)
        presenter = this;
    presenter->presentViewController(new platform::NavigationController(picker), true);
}

void V3CenterViewController::sendImg(const QImage &img)
{
    // The id is read once and travels with the picture, so the file's name and the form sent later
    // belong to the same user. It is tested again although modifyHeadPic did so, because the
    // picker may have been open for a while.
    const QString uid = CurrentUser::userId();
    if (CurrentUser::isGuestId(uid)) {
        push(new V3LoginViewController);
        return;
    }
    const QString path = uploadPath(uid);
    // Encoding and writing a picture of up to 2048 pixels a side takes longer than a frame, so
    // it is done on a worker; one at a time, so a later picture always replaces an earlier.
    static QThreadPool *writer = [] {
        // The pool is made on the first call and shared by all instances of this screen, so the
        // writing order holds across them too.
        auto *pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        return pool;
    }();
    QPointer<V3CenterViewController> guard(this);
    // Paired with the release in the queued call below, which hands the screen back once the write
    // is done; a change to that call has to keep the pair.
    platform::PendingWork::instance().retain(this);
    writer->start([guard, img, path, uid] {
        const bool written = HeadPicturePicker::writeUploadPicture(img, path);
        // Posted to the application object, which lives on the GUI thread: the screen, its toast
        // and the request are touched only there, and the worker merely carries the guard along.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, path, uid, written] {
                if (!guard)
                    return;
                platform::PendingWork::instance().release(guard);
                guard->uploadWritten(uid, path, written);
            },
            Qt::QueuedConnection);
    });
}

void V3CenterViewController::uploadWritten(const QString &uid, const QString &path, bool written)
{
    // A failed write sends nothing, so an older picture left there never goes out instead.
    if (!written) {
        Toast::showTitle(QStringLiteral("2"), QStringLiteral("头像保存失败"), view(), 2.0f);
        return;
    }
    // Must come before saveProfileEdit, which reads the path from this field.
    m_imgPath = path;
    // The name is left empty because this edit concerns the picture alone; the id is the one the
    // file was written under.
    saveProfileEdit({{QStringLiteral("nickname"), QString()},
                     {QStringLiteral("user_id"), uid},
                     {QStringLiteral("type"), QStringLiteral("headportrait")}});
}

// Like the other account pages below, this screen is created only after sendGuestToSignIn has
// returned false, so none is built for a guest.
void V3CenterViewController::myPackage()
{
    if (!sendGuestToSignIn())
        push(new V2MyPageViewController);
}

void V3CenterViewController::applyV()
{
    if (sendGuestToSignIn())
        return;
    // Presented over the page, unlike its neighbours, so it does not join this navigation stack.
    presentViewController(new V3BigVViewController, true);
}

void V3CenterViewController::goActive()
{
    if (!sendGuestToSignIn())
        push(new V3ActiveViewController);
}

void V3CenterViewController::goVideo()
{
    if (!sendGuestToSignIn())
        push(new V3VideoViewController);
}

void V3CenterViewController::goComment()
{
    if (!sendGuestToSignIn())
        push(new V3CommentViewController);
}

void V3CenterViewController::goCollection()
{
    if (!sendGuestToSignIn())
        push(new V3CollectionViewController);
}

void V3CenterViewController::goSet()
{
    m_settingView->setHidden(false);
    // Raised above its siblings in the content, or the rows could cover it and take its taps.
    m_settingView->raise();
}

void V3CenterViewController::closeTip()
{
    m_settingView->setHidden(true);
}

void V3CenterViewController::cleanCach()
{
    auto *alert = new platform::AlertView(QString(), QStringLiteral("是否清空缓存"), view());
    alert->setObjectName("cacheAlert");
    // The order of the two buttons matters: cancel is added first and confirm second, and the
    // click handler acts on index 1 alone.
    alert->setCancelButtonIndex(alert->addButton(QStringLiteral("取消")));
    alert->addButton(QStringLiteral("确定"));
    // Both alerts report to the same handler, which tells them apart by this tag.
    alert->setTag(cacheAlertTag);
    alert->setDelegate(this);
    alert->show();
}

void V3CenterViewController::about()
{
    push(new V3AboutViewController);
}

void V3CenterViewController::exit()
{
    auto *alert
        = new platform::AlertView(QString(), QStringLiteral("您确定要退出Velmora吗"), view());
    alert->setObjectName("exitAlert");
    // Cancel first again, as in cleanCach, because the shared handler expects confirm at index 1.
    alert->setCancelButtonIndex(alert->addButton(QStringLiteral("取消")));
    alert->addButton(QStringLiteral("确定"));
    alert->setTag(exitAlertTag);
    alert->setDelegate(this);
    alert->show();
}

void V3CenterViewController::alertViewClickedButtonAtIndex(platform::AlertView *alertView,
                                                           int buttonIndex)
{
    // Only the confirm button goes further; cancel, at index 0, changes nothing.
    if (buttonIndex != 1)
        return;
    // Every tag but the cache alert's leads to signing out, so a third alert with this delegate
    // would need a branch of its own before this one.
    if (alertView->tag() != cacheAlertTag) {
        signOut();
        return;
    }
    // Ten thousand cached files take longer than a frame may, so the files go on a worker
    // and the toast comes once they are gone; success is said only when they all went.
    CacheClearing::clearCachesInBackground(this, [this](bool cleared) {
        if (m_scrollV)
            Toast::showTitle(QStringLiteral("1"),
                             cleared ? QStringLiteral("清除成功") : QStringLiteral("清除失败"),
                             m_scrollV, 2.0f);
    });
}

void V3CenterViewController::signOut()
{
    // Signing out stores the guest's id over the user's instead of removing the entry, and sends
    // no request. It comes before the new tab bar is made, so those screens start with the guest's
    // id.
    platform::UserDefaults::standard().setObject(QString(DefaultsKeys::guestUserId),
                                                 QString(DefaultsKeys::vy_userid));
    Toast::showTitle(QStringLiteral("1"), QStringLiteral("退出成功"), m_scrollV, 2.0f);
    // The window that holds this view is preferred; the key window serves when the view is in
    // none.
    platform::PhoneWindow *window = platform::PhoneWindow::forWidget(view());
    if (!window)
        window = platform::Application::shared().keyWindow();
    if (!window)
        return;
    window->setBackgroundColor(Qt::white);
    // The old bar, this screen with it, goes once its work has reported.
    window->setRootViewController(new TabbarViewController);
}

// No sign-in check here: guests can open the messages, as they can the about page.
void V3CenterViewController::goMes()
{
    push(new V3MessViewController);
}

// Does nothing when the page is not in a navigation controller.
void V3CenterViewController::goBack()
{
    if (platform::NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void V3CenterViewController::goDownload()
{
    push(new V3DownloadViewController);
}
