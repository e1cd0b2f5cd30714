/*
 * Fills a two-row profile table and a head picture from one dictionary, m_ziliaoDic, which
 * getCenter replaces after each good load. The rows and the two editors read their text from that
 * dictionary, and an edited text comes back only through the next load. The head picture goes its
 * own way: the button starts the picker, the picker's handler calls headPicked, and that stores
 * the file path and uploads the file. viewDidLoad has to run first, since it makes the picker and
 * the views.
 */
#include "V5EditViewController.h"

#include "CentreNavBar.h"
#include "HeadPicturePicker.h"
#include "V5EditNameViewController.h"
#include "V5signViewController.h"
#include "app/state/DefaultsKeys.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/screenkit/Toast.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

#include <QPointer>

using platform::Screen;

namespace {

const QString centerCell = QStringLiteral("Centercell");

// Read from the defaults at each call, so a request carries the id stored at that moment.
QString userId()
{
    return platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid));
}

QVariantMap scrambled(const QVariantMap &parameters)
{
    return QDV::dataForm(parameters);
}

platform::Label *rowLabel(QWidget *cell, const QRect &frame, const QString &colour,
                          const QString &name)
{
    auto *label = new platform::Label(frame, cell);
    label->setObjectName(name);
    label->setTextColor(Extension::colorWithHexString(colour));
    label->setFontSize(14);
    return label;
}

} // namespace

V5EditViewController::V5EditViewController(QObject *parent)
    : RootViewController(parent)
{ }

// False until viewDidLoad has made the picker, and again once the picker is gone, since the
// QPointer then reads as null.
bool V5EditViewController::isxiangce() const
{
    return m_picker && m_picker->isxiangce();
}

void V5EditViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V5EditView");
    m_ziliaoDic = {};
    m_picker = new HeadPicturePicker(this, QStringLiteral("MineHead"));
    m_picker->setPickedHandler([this](const QImage &picture, const QString &path, bool written) {
        headPicked(picture, path, written);
    });
    setNav();
    setviews();
}

void V5EditViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("编辑资料"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });
}

void V5EditViewController::setviews()
{
    QWidget *root = view();
    platform::ViewHelpers::setBackgroundColor(root, QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    m_tableV = new platform::TableView(root);
    m_tableV->setObjectName("tableV");
    m_tableV->setGeometry(0, 0, Screen::portraitSize().width(),
                          root->height() - qRound(Screen::w(50)));
    m_tableV->setBackgroundColor(Qt::transparent);
    m_tableV->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_tableV->setDataSource(this);
    m_tableV->setDelegate(this);
    m_tableV->setTableHeaderView(createHeader());
}

QWidget *V5EditViewController::createHeader()
{
    auto *header = new QWidget;
    header->setObjectName("headerView");
    // Five units taller than the 180-unit backdrop, which leaves a gap between the picture and the
    // first row.
    header->resize(Screen::rect(0, 0, 320, 185).size());

    auto *backdrop
        = new platform::ImageView(platform::imageNamed(QStringLiteral("Taphead")), header);
    backdrop->setObjectName("tapHead");
    backdrop->setGeometry(Screen::rect(0, 0, 320, 180));

    m_headImg = new platform::ImageView(header);
    m_headImg->setObjectName("headImg");
    // Centred in the 320-unit width, as 127 + 66 + 127 = 320; the radius of 33 is half the side
    // and, with clipping on, turns the square into a circle.
    m_headImg->setGeometry(Screen::rect(127, 55, 66, 66));
    m_headImg->setCornerRadius(Screen::w(33));
    m_headImg->setClipsToBounds(true);

    // Lies exactly over the picture and is raised above it, so that a tap on the picture lands on
    // the button.
    m_headBtn = new platform::Button(m_headImg->geometry(), header);
    m_headBtn->setObjectName("headBtn");
    m_headBtn->setBackgroundImage(platform::imageNamed(QStringLiteral("V5head")));
    m_headBtn->raise();
    connect(m_headBtn, &platform::Button::clicked, this, [this] { modifyHeadPic(); });
    return header;
}

void V5EditViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    getCenter();
}

void V5EditViewController::getCenter()
{
    const QString uid = userId();
    const QVariantMap parameters {{QStringLiteral("user_id"), uid},
                                  {QStringLiteral("current_id"), uid}};
    // The reply can come after the screen has been closed, so the callback holds a QPointer and
    // gives up once the screen or its picture is gone.
    QPointer<V5EditViewController> guard(this);
    QDVNetworkManager::share()->V3postCenter(
        scrambled(parameters),
        [guard](const QVariant &result, bool success) {
            if (!guard || !guard->m_headImg)
                return;
            const QImage placeholder = platform::imageNamed(QStringLiteral("vy_defaultx"));
            // Without a map m_ziliaoDic is left alone, so the rows keep the texts of the last good
            // load.
            if (!success || result.typeId() != QMetaType::QVariantMap) {
                guard->m_headImg->setImage(placeholder);
                return;
            }
            guard->m_ziliaoDic = result.toMap();
            // A picture cropped here stays: the server may still report the old one.
            if (guard->m_imgPath.isEmpty())
                ImageLoader::setImage(
                    guard->m_headImg,
                    guard->m_ziliaoDic.value(QStringLiteral("headportrait")).toString(),
                    placeholder);
            // The cells hold copies of the texts, so the new dictionary shows only after the rows
            // are filled again.
            guard->m_tableV->reloadData();
        },
        this);
}

void V5EditViewController::modifyHeadPic()
{
    if (m_picker)
        m_picker->modifyHeadPic();
}

void V5EditViewController::headPicked(const QImage &picture, const QString &path, bool written)
{
    if (!written) {
        // Nothing on disk to send: the server keeps the old picture, and so does the screen.
        Toast::showTitle(QStringLiteral("2"), QStringLiteral("头像保存失败"), view(), 2.0f);
        return;
    }
    // The path has to be stored before uploadHead, which reads it from here. Once it is set,
    // getCenter also stops loading the server's picture into m_headImg.
    m_imgPath = path;
    m_headImg->setImage(picture);
    uploadHead();
}

// Sends the picture through the profile-edit request, with the type `headportrait` naming what
// changes. The path comes from m_imgPath, so headPicked must have set it.
void V5EditViewController::uploadHead()
{
    const QVariantMap parameters {{QStringLiteral("user_id"), userId()},
                                  {QStringLiteral("nickname"), QString(QLatin1String(""))},
                                  {QStringLiteral("label"), QString(QLatin1String(""))},
                                  {QStringLiteral("type"), QStringLiteral("headportrait")}};
    QVariantMap dic = scrambled(parameters);
    // Added after scrambled, so the file path does not go through QDV::dataForm with the other
    // values.
    dic.insert(QStringLiteral("file"), m_imgPath);
    QPointer<V5EditViewController> guard(this);
    QDVNetworkManager::share()->V5postEdit(
        dic,
        [guard](const QVariant &result, bool success) {
            // The cropped picture stays shown either way; the user learns that the server
            // did not take it.
            const bool failed = !success || result.typeId() != QMetaType::QVariantMap;
            if (failed && guard && guard->isViewLoaded())
                Toast::showTitle(QStringLiteral("2"), QStringLiteral("头像上传失败"), guard->view(),
                                 2.0f);
        },
        this);
}

void V5EditViewController::goBack()
{
    navigationController()->popViewController(true);
}

int V5EditViewController::numberOfRowsInSection(platform::TableView *, int)
{
    // Row 0 is the nickname and row 1 the signature; cellForRowAtIndexPath and
    // didSelectRowAtIndexPath rely on the same order.
    return 2;
}

qreal V5EditViewController::heightForRowAtIndexPath(platform::TableView *,
                                                    const platform::IndexPath &)
{
    // Matches the cell's layout, where the bottom line starts at 43 and is 1 unit high, ending at
    // 44.
    return qRound(Screen::w(44));
}

platform::TableViewCell *
V5EditViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                            const platform::IndexPath &path)
{
    platform::TableViewCell *cell = tableView->dequeueReusableCell(centerCell);
    if (!cell) {
        cell = new platform::TableViewCell(platform::TableViewCell::Style::Value1, centerCell);
        cell->setBackgroundColor(Qt::white);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    // A reused cell is filled afresh.
    const QList<QWidget *> old = cell->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Deleted at once and not with deleteLater, as the loop at the end shows every direct child
    // and would bring the old labels back. The list is a copy, so deleting children does not
    // disturb this loop.
    for (QWidget *child : old)
        delete child;

    const bool nameRow = path.row == 0;
    // A missing key gives an empty string, so before the first reply both rows show their titles
    // with no value.
    const QString value
        = m_ziliaoDic.value(nameRow ? QStringLiteral("nickname") : QStringLiteral("label"))
              .toString();
    platform::Label *title
        = rowLabel(cell, nameRow ? Screen::rect(10, 14, 60, 20) : Screen::rect(10, 12, 80, 20),
                   QStringLiteral("#333333"), QStringLiteral("rowTitle"));
    title->setText(nameRow ? QStringLiteral("昵称") : QStringLiteral("个性签名"));
    // Both value frames end at 295 (70 + 225 and 90 + 205), 5 units short of the arrow at 300, so
    // the right-aligned texts line up.
    platform::Label *detail
        = rowLabel(cell, nameRow ? Screen::rect(70, 14, 225, 20) : Screen::rect(90, 14, 205, 20),
                   QStringLiteral("#999999"), QStringLiteral("rowValue"));
    detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    detail->setText(value);

    auto *arrow = new platform::ImageView(platform::imageNamed(QStringLiteral("jiantou")), cell);
    arrow->setObjectName("jiantou");
    arrow->setGeometry(Screen::rect(300, 17, 8, 13));

    auto *line = new platform::View(Screen::rect(0, 43, 320, 1), cell);
    line->setObjectName("bottomLine");
    line->setBackgroundColor(Extension::colorWithHexString(QStringLiteral("#eaeaea")));
    // Qt does not show a child added to a parent that is already visible, which a reused cell can
    // be, so the new children are shown by hand.
    for (QWidget *child : cell->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->show();
    return cell;
}

void V5EditViewController::didSelectRowAtIndexPath(platform::TableView *,
                                                   const platform::IndexPath &path)
{
    // The editor is given the last loaded text before it is pushed; a tap ahead of the first reply
    // opens it empty. On return viewWillAppear loads the profile again.
    if (path.row == 0) {
        platform::Services::analytics().event(QStringLiteral("MineName"));
        auto *editor = new V5EditNameViewController;
        editor->setNameStr(m_ziliaoDic.value(QStringLiteral("nickname")).toString());
        navigationController()->pushViewController(editor, true);
    } else if (path.row == 1) {
        platform::Services::analytics().event(QStringLiteral("MineSign"));
        auto *editor = new V5signViewController;
        editor->setSignStr(m_ziliaoDic.value(QStringLiteral("label")).toString());
        navigationController()->pushViewController(editor, true);
    }
}
