/*
 * Shows the user's feedback as a conversation and sends new messages from an input bar at the
 * bottom. FeedbackStore holds the messages; getList() copies them into m_dataArray, from which the
 * table methods take row count, cells and heights. sendText() stores a message, refreshes the list
 * and then uploads the text. The bar follows the keyboard: the notifications call moveBar(), which
 * animates m_barLift, and placeBar() turns that value into geometry. The keyboard is observed only
 * between viewWillAppear() and viewWillDisappear().
 */
#include "V5AdviceViewController.h"

#include "CentreNavBar.h"
#include "V5adviceTableViewCell.h"
#include "app/state/DefaultsKeys.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/StretchImageView.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "usercentre/core/FeedbackStore.h"

#include <QLoggingCategory>
#include <QPointer>

using platform::Keyboard;
using platform::Screen;

// Info messages are enabled by default, so the keyboard heights logged below show up without extra
// logging rules.
Q_LOGGING_CATEGORY(lcAdvice, "velmora.advice", QtInfoMsg)

namespace {

const QString adviceCell = QStringLiteral("collectCell");

// Read from the defaults at each call, not cached, so a change of account takes effect at the next
// load or send. Registration writes the id under the same key.
QString userId()
{
    return platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid));
}

// Widget geometry takes whole pixels; rounding happens here, once for each measure.
int units(qreal design)
{
    return qRound(Screen::w(design));
}

} // namespace

V5AdviceViewController::V5AdviceViewController(QObject *parent)
    : RootViewController(parent)
{ }

QString V5AdviceViewController::greeting()
{
    return QStringLiteral("嗨，欢迎使用［Velmora］，我是Velmora君，你在使用过程中遇到任何问题、"
                          "疑问、和建议都可以咨询我哦～");
}

void V5AdviceViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V5AdviceView");
    setNav();
    setviews();
}

void V5AdviceViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("建议反馈"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });
}

void V5AdviceViewController::setviews()
{
    QWidget *root = view();
    platform::ViewHelpers::setBackgroundColor(root, Qt::white);
    const int width = Screen::portraitSize().width();

    m_tableV = new platform::TableView(root);
    m_tableV->setObjectName("tableV");
    m_tableV->setGeometry(0, 0, width, root->height() - units(114));
    m_tableV->setBackgroundColor(Qt::transparent);
    m_tableV->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_tableV->setAllowsSelection(false);
    m_tableV->setDataSource(this);
    m_tableV->setDelegate(this);
    m_tableV->setTableHeaderView(createGreeting());

    // The bar is created after the table and so lies above it. getList() comes last because it
    // reloads the table, which needs its data source by then.
    createKeyboard();
    getList();
}

QWidget *V5AdviceViewController::createGreeting()
{
    const int width = Screen::portraitSize().width();
    // Created without a parent; setviews() hands it to the table as the header view.
    auto *header = new QWidget;
    header->setObjectName("greetingView");
    header->resize(width, units(110));

    auto *logo = new platform::ImageView(platform::imageNamed(QStringLiteral("V5log")), header);
    logo->setObjectName("logo");
    logo->setGeometry(Screen::rect(10, 5, 40, 40));
    logo->setCornerRadius(Screen::w(20));
    logo->setClipsToBounds(true);

    // The 568-point phone has room for the taller bubble; every other device the shorter.
    const bool tall = Screen::portraitSize().height() == 568;
    // The size is device-independent, so a high-density picture gives the same numbers as a plain
    // one. The two values passed on are 80% of it, cut to whole numbers: a width of 41 gives 32.
    const QImage picture = platform::imageNamed(QStringLiteral("V5left"));
    const QSizeF size = picture.deviceIndependentSize();
    auto *bubble = new StretchImageView(header);
    bubble->setObjectName("greetingBubble");
    bubble->setGeometry(Screen::rect(60, 5, 220, tall ? 80 : 60));
    bubble->setImage(picture, int(size.width() * 0.8), int(size.height() * 0.8));

    // The label keeps 5 units free above and below in both cases: 5 + 70 + 5 = 80 and 5 + 50 + 5 =
    // 60. A change to the bubble's height needs the same change here.
    auto *text = new platform::Label(Screen::rect(15, 5, 200, tall ? 70 : 50), bubble);
    text->setObjectName("greetingLabel");
    text->setText(greeting());
    text->setTextColor(Extension::colorWithHexString(QStringLiteral("#666666")));
    text->setFontSize(14);
    text->setNumberOfLines(0);
    return header;
}

// Builds the input bar with its line, text field and send button. The children get no geometry
// here; the closing placeBar() sets it, as it does after each later change.
void V5AdviceViewController::createKeyboard()
{
    QWidget *root = view();
    m_barView = new platform::View(root);
    m_barView->setObjectName("barView");
    m_barView->setBackgroundColor(QColor::fromRgbF(0.98f, 0.99f, 0.99f));

    m_underline = new platform::View(m_barView);
    m_underline->setObjectName("underline");
    m_underline->setBackgroundColor(Extension::colorWithHexString(QStringLiteral("#eaeaea")));

    const QColor grey = Extension::colorWithHexString(QStringLiteral("#666666"));
    m_speakInput = new platform::PlaceholderTextView(m_barView);
    m_speakInput->setObjectName("speakInput");
    m_speakInput->setFont(platform::ViewHelpers::systemFont(13));
    m_speakInput->setBackgroundColor(Qt::transparent);
    m_speakInput->setPlaceholder(QStringLiteral("请输入您的建议～"));
    m_speakInput->setPlaceholderColor(grey);
    m_speakInput->setTextColor(grey);
    m_speakInput->setTintColor(Qt::white);
    m_speakInput->setCornerRadius(units(5));

    m_sendBtn = new platform::Button(m_barView);
    m_sendBtn->setObjectName("sendBtn");
    m_sendBtn->setTitle(QStringLiteral("发送"));
    m_sendBtn->setTitleColor(Extension::colorWithHexString(QStringLiteral("#f25771")));
    m_sendBtn->setTitleFont(platform::ViewHelpers::systemFont(14));
    m_sendBtn->setCornerRadius(units(5));
    connect(m_sendBtn, &platform::Button::clicked, this, [this] { sendText(); });

    placeBar();
}

void V5AdviceViewController::placeBar()
{
    // A layout pass may come before createKeyboard() has made the bar.
    if (!m_barView)
        return;
    QWidget *root = view();
    const int height = units(42);
    // The bar's lower edge sits m_barLift pixels above the bottom of the view. With one pixel per
    // unit, a view 504 high and a lift of 216, the top is 504 - 216 - 42 = 246.
    m_barView->setGeometry(0, root->height() - m_barLift - height, root->width(), height);
    const int barWidth = m_barView->width();
    // The 60 units taken off are the button's 40 plus its right margin of 20. On a 320-pixel bar,
    // line and text field both end at 260, where the button starts; the line at y 36 runs along
    // the last pixel row of the field, which covers 7 to 36.
    m_underline->setGeometry(units(10), height - units(5) - 1, barWidth - units(60) - units(10), 1);
    m_speakInput->setGeometry(units(15), height - units(5) - units(30),
                              barWidth - units(60) - units(15), units(30));
    m_sendBtn->setGeometry(barWidth - units(20) - units(40), height - units(5) - units(30),
                           units(40), units(30));
    m_barView->raise();
}

void V5AdviceViewController::viewDidLayoutSubviews()
{
    // The view's size may have changed, so the bar is placed anew; m_barLift is kept, and a raised
    // bar stays raised.
    RootViewController::viewDidLayoutSubviews();
    placeBar();
}

void V5AdviceViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    // Pairs with the two removals in viewWillDisappear(); while another screen is in front, its
    // keyboard does not move this bar.
    Keyboard::observe(
        this, [this](const platform::Notification &n) { keyboardWillShow(n); },
        [this](const platform::Notification &n) { keyboardWillHidden(n); });
}

void V5AdviceViewController::viewWillDisappear(bool animated)
{
    RootViewController::viewWillDisappear(animated);
    auto &center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(this, Keyboard::willShowNotification);
    center.removeObserver(this, Keyboard::willHideNotification);
}

void V5AdviceViewController::keyboardWillShow(const platform::Notification &notification)
{
    // A missing or unconvertible frame becomes an empty QRect of height 0, which leaves the bar
    // where it is. The cast to double below is needed because height() is an int and %f reads a
    // double.
    const QRect end = notification.userInfo.value(Keyboard::frameEndUserInfoKey).toRect();
    qCInfo(lcAdvice, "键盘高度：%f", double(end.height()));
    if (end.height() == 0)
        return;
    moveBar(end.height());
}

void V5AdviceViewController::keyboardWillHidden(const platform::Notification &notification)
{
    // The height serves only the log; hiding brings the bar down to 0 whatever frame is reported.
    const QRect end = notification.userInfo.value(Keyboard::frameEndUserInfoKey).toRect();
    qCInfo(lcAdvice, "键盘高度：%f", double(end.height()));
    moveBar(0);
}

void V5AdviceViewController::moveBar(int lift)
{
    // Two running animations would both write m_barLift, so the old one is cancelled first. Before
    // the first move the pointer is null, and qobject_cast passes null through.
    if (auto *running = qobject_cast<platform::Animation *>(m_barAnimation.data()))
        running->cancel();
    // Starting from the present lift avoids a jump when the direction changes midway. If the bar
    // has reached 100 when the keyboard hides, the new run goes from 100 to 0 and t = 0.5 gives
    // 100 + (0 - 100) * 0.5 = 50.
    const int from = m_barLift;
    QPointer<V5AdviceViewController> guard(this);
    m_barAnimation
        = platform::Animation::start(this, keyboardAnimationMs, [guard, from, lift](qreal t) {
              if (!guard)
                  return;
              guard->m_barLift = qRound(from + (lift - from) * t);
              guard->placeBar();
          });
}

void V5AdviceViewController::touchesBegan(QMouseEvent *event)
{
    RootViewController::touchesBegan(event);
    // Only gives up the input focus; the bar itself is moved by the keyboard notifications alone.
    if (m_speakInput)
        Keyboard::resignFirstResponder(m_speakInput);
}

void V5AdviceViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V5AdviceViewController::getList()
{
    // Replaces the whole list and reloads at once, so the table does not go on with row counts or
    // heights of the old one.
    m_dataArray = FeedbackStore::conversation(userId());
    if (m_tableV)
        m_tableV->reloadData();
}

void V5AdviceViewController::sendText()
{
    if (!m_speakInput)
        return;
    const QString text = m_speakInput->text();
    // Only an empty text is refused; spaces alone count as a message.
    if (text.isEmpty())
        return;
    const QString uid = userId();
    // The fraction is cut off, so the store gets whole seconds.
    const auto seconds = qint64(platform::Clock::instance().timeIntervalSince1970());
    Keyboard::resignFirstResponder(m_speakInput);

    // Stored first, so the message is listed before the server answers. When add() returns false
    // the list stays as it is, but the upload below still goes out.
    if (FeedbackStore::add(uid, text, seconds)) {
        getList();
        // Relies on conversation() putting the newest message last: with three messages the target
        // is row 2. The check keeps an empty list from asking for row -1.
        if (!m_dataArray.isEmpty())
            m_tableV->scrollToRowAtIndexPath(
                platform::IndexPath::forRow(int(m_dataArray.size()) - 1),
                platform::TableView::ScrollPosition::Bottom, true);
    }

    const QVariantMap parameters {{QStringLiteral("user_id"), uid},
                                  {QStringLiteral("content"), text}};
    const QVariantMap dic = QDV::dataForm(parameters);
    QPointer<V5AdviceViewController> guard(this);
    QDVNetworkManager::share()->V5fan(
        dic,
        [guard](const QVariant &, bool success) {
            // The message stays stored and listed either way; the user learns it did not
            // reach the server.
            if (!success && guard && guard->isViewLoaded())
                Toast::showTitle(QStringLiteral("2"), QStringLiteral("发送失败"), guard->view(),
                                 2.0f);
        },
        this);

    // Cleared without waiting for the reply; `text` is a copy, so the request keeps its content.
    m_speakInput->setText(QString());
}

int V5AdviceViewController::numberOfRowsInSection(platform::TableView *, int)
{
    return int(m_dataArray.size());
}

platform::TableViewCell *
V5AdviceViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                              const platform::IndexPath &path)
{
    // The cast gives null both when there is no cell to reuse and when it is of another class;
    // either way a new one is made.
    auto *cell = qobject_cast<V5adviceTableViewCell *>(tableView->dequeueReusableCell(adviceCell));
    if (!cell) {
        cell = new V5adviceTableViewCell(platform::TableViewCell::Style::Default, adviceCell);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    // A row outside the list still yields a cell, but its content is not set.
    if (path.row >= 0 && path.row < m_dataArray.size())
        cell->setDic(m_dataArray.at(path.row).getDic());
    return cell;
}

qreal V5AdviceViewController::heightForRowAtIndexPath(platform::TableView *,
                                                      const platform::IndexPath &path)
{
    if (path.row < 0 || path.row >= m_dataArray.size())
        return 0;
    // The height comes from the same entry that cellForRowAtIndexPath() shows, so rowHeight() has
    // to match the way the cell lays out its text.
    return V5adviceTableViewCell::rowHeight(m_dataArray.at(path.row).content);
}
