/*
 * Shows a course page with two side-by-side panes, an introduction with an enrol button and a list
 * of questions with a comment box. viewDidLoad() builds everything; each appearance then fetches
 * the details, which fillModel() spreads over the widgets, and reloads the questions through
 * m_questions. A tab tap just scrolls footView, and scrollViewDidScroll() leads to showPane(),
 * which updates the tab colours, line and comment box, so taps and swipes share one path.
 * Enrolment state lives in the tag of baominBtn. Guests who try to enrol or write are sent to the
 * login page.
 */
#include "V3CourseViewController.h"

#include "V3CourseTableViewCell.h"
#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "common/QDVText.h"
#include "common/QDVWire.h"
#include "network/HttpFetch.h"
#include "network/QDVNetworkManager.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/screenkit/LineLabel.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "tabbar/content/core/QuestionPost.h"
#include "usercentre/CentreNavBar.h"
#include "usercentre/V3LoginViewController.h"

#include <QTextDocumentFragment>

using platform::Screen;
using platform::ViewHelpers::setTag;
using platform::ViewHelpers::tag;

namespace {

const QString kIntroCell = QStringLiteral("Cell");
const QString kQuestionCell = QStringLiteral("courseCell");
// These tags tell the two tab labels apart: setviews() stores them, eventFilter() reads them back
// and changeItem() picks the pane from them.
constexpr int kIntroTag = 100;
constexpr int kQuestionsTag = 200;
constexpr int kPaneMs = 200;
// A failure toast shows at most this much of the server's text.
constexpr int kToastChars = 60;

// A missing key reaches QDV::textValue() as an invalid QVariant, so the callers need no check of
// their own.
QString detailText(const QVariantMap &dic, const char *key)
{
    return QDV::textValue(dic.value(QString::fromLatin1(key)));
}

// The text a failure toast shows: an error page as its plain text, cut short.
QString failureText(const QVariant &result)
{
    QString text = QDV::textValue(result);
    // Two tests, because a reply may be a bare fragment with a div in it and not a whole page.
    // Either one sends the text through the HTML parser, which drops the markup.
    if (HttpFetch::looksLikeHtml(text.toUtf8(), {}) || text.contains(QLatin1String("<div")))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    // Runs before the length check, so that line breaks and runs of spaces left from a page do not
    // use up the limit.
    text = text.simplified();
    // The ellipsis counts towards the limit: a text of 61 characters is cut to 59 plus the
    // ellipsis, 60 in all, while one of exactly 60 stays whole.
    if (text.size() > kToastChars)
        text = text.left(kToastChars - 1) + QChar(0x2026);
    return text;
}

} // namespace

// The list helper gets the row class's static height function, so heights can be worked out from
// the data without building cells.
V3CourseViewController::V3CourseViewController(QObject *parent)
    : RootViewController(parent)
    , m_questions(&V3CourseTableViewCell::heightForDic)
{
    setHidesTabBar(true);
}

V3CourseViewController::~V3CourseViewController() = default;

void V3CourseViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3CourseViewControllerView");
    // setNav() must run before setviews(). Both store a label in titleLab, and the later one, on
    // the course picture, is the one fillModel() is meant to fill; in the other order the course
    // title would replace the text in the navigation bar.
    setNav();
    setviews();
    createTip();
}

// Both loads run at every appearance, so coming back from the login page fetches the enrolment
// state for the user who has just signed in.
void V3CourseViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    m_bar->startObservingKeyboard();
    getPre();
    getQuestionList();
}

void V3CourseViewController::viewWillDisappear(bool animated)
{
    RootViewController::viewWillDisappear(animated);
    // Pairs with the start in viewWillAppear(), so the bar does not follow the keyboard while
    // another page is in front.
    m_bar->stopObservingKeyboard();
}

void V3CourseViewController::setNav()
{
    titleLab = lineLabel(Screen::rect(0, 0, 80, 40), nullptr, 20, Extension::hex("#333333"),
                         Qt::AlignHCenter, QStringLiteral("课程详情"));
    titleLab->setObjectName("titleLabel");
    navigationItem()->setTitleView(titleLab);

    CentreNavBar::setBackButton(this, [this] { goBack(); });
    CentreNavBar::setMoreButton(this, 6, 20, 0, 0);
}

void V3CourseViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V3CourseViewController::setviews()
{
    QWidget *root = view();
    platform::ViewHelpers::setBackgroundColor(root, Qt::white);
    const QColor white(Qt::white);

    auto *header = new platform::View(Screen::rect(0, 0, 320, 182), root);
    header->setObjectName("headerView");

    topImg = new platform::ImageView(platform::imageNamed("V3zhan0"), header);
    topImg->setObjectName("topImg");
    topImg->setGeometry(Screen::rect(0, 0, 320, 142));
    timeLab = lineLabel(Screen::rect(0, 54, 320, 15), topImg, 16, white, Qt::AlignHCenter);
    timeLab->setObjectName("timeLab");
    // From here on titleLab means this label. The navigation bar keeps the earlier one, which no
    // longer has a member pointing to it.
    titleLab = lineLabel(Screen::rect(0, 77, 320, 10), topImg, 14, white, Qt::AlignHCenter);
    titleLab->setObjectName("titleLab");
    // Covers the bottom 35 of the picture's 142 design points. The strip comes before Tiplab so
    // that the text lies above the dark band.
    auto *strip = new platform::View(Screen::rect(0, 107, 320, 35), topImg);
    strip->setObjectName("strip");
    QColor stripColor = Extension::hex("#333333");
    stripColor.setAlphaF(0.8f);
    strip->setBackgroundColor(stripColor);
    Tiplab = lineLabel(Screen::rect(10, 119, 300, 10), topImg, 14, white, Qt::AlignLeft);
    Tiplab->setObjectName("Tiplab");

    jianBtn = lineLabel(Screen::rect(0, 161, 160, 10), header, 14, Extension::hex("#f25771"),
                        Qt::AlignHCenter, QStringLiteral("简介"));
    jianBtn->setObjectName("jianBtn");
    tiwenBtn = lineLabel(Screen::rect(160, 161, 160, 10), header, 14, Extension::hex("#333333"),
                         Qt::AlignHCenter, QStringLiteral("提问"));
    tiwenBtn->setObjectName("tiwenBtn");
    // The tabs are plain labels without a click signal, so they are made to accept input and their
    // mouse events are caught in eventFilter().
    for (platform::Label *tab : {jianBtn, tiwenBtn}) {
        platform::ViewHelpers::setUserInteractionEnabled(tab, true);
        tab->installEventFilter(this);
    }
    setTag(jianBtn, kIntroTag);
    setTag(tiwenBtn, kQuestionsTag);
    auto *separator = new platform::View(Screen::rect(0, 180, 320, 1), header);
    separator->setObjectName("separator");
    separator->setBackgroundColor(Extension::hex("#eaeaea"));
    // Starts at 45, the same place showPane() uses for the introduction; the two numbers have to
    // change together.
    huaLine = new platform::Label(Screen::rect(45, 178, 71, 2), header);
    huaLine->setObjectName("huaLine");
    huaLine->setBackgroundColor(Qt::red);

    footView = new platform::ScrollView(root);
    footView->setObjectName("footView");
    footView->setPagingEnabled(true);
    footView->setShowsHorizontalScrollIndicator(false);
    footView->setShowsVerticalScrollIndicator(false);
    // Two pages of 320 side by side. The height of 0 leaves up and down scrolling to the tables
    // inside.
    footView->setContentSize(QSizeF(Screen::w(640), 0));
    footView->setDelegate(this);

    // Both tables share this object as delegate and data source, so each callback has to compare
    // the table pointer to know which pane is asking.
    for (platform::TableView **table : {&tabV2, &tabV}) {
        *table = new platform::TableView(QRect(), platform::TableView::Style::Plain,
                                         footView->contentView());
        (*table)->setBackgroundColor(Qt::transparent);
        (*table)->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
        (*table)->setDelegate(this);
        (*table)->setDataSource(this);
    }
    tabV2->setObjectName("tabV2");
    tabV->setObjectName("tabV");
    // The tables were created with empty frames and get their sizes here.
    layoutPanes();

    // The introduction header; laid out by the details.
    foot = new platform::View(root);
    foot->setObjectName("foot");
    // Kept out of sight on the root view until fillModel() has sized it and made it the header of
    // tabV2. Before the first details reply the introduction pane therefore shows no sample texts.
    foot->hide();
    headImg = new platform::ImageView(platform::imageNamed("vy_defaultx"), foot);
    headImg->setObjectName("headImg");
    headImg->setGeometry(Screen::rect(127, 18, 56, 56));
    headImg->setCornerRadius(Screen::w(28));
    headImg->setClipsToBounds(true);
    NameLab = lineLabel(Screen::rect(0, 87, 320, 15), foot, 16, Extension::hex("#333333"),
                        Qt::AlignHCenter, QStringLiteral("主讲人"));
    NameLab->setObjectName("NameLab");
    BiaoLab = lineLabel(Screen::rect(0, 111, 320, 10), foot, 14, Extension::hex("#999999"),
                        Qt::AlignHCenter, QStringLiteral("＃ 心理专家 丰富的人生阅历＃"));
    BiaoLab->setObjectName("BiaoLab");
    content = new SpacedTextLabel(foot);
    content->setObjectName("content");
    content->setFontSize(14);
    content->setTextColor(Extension::hex("#999999"));
    content->setLineSpacing(Screen::w(8));
    baominBtn = new platform::Button(foot);
    baominBtn->setObjectName("baominBtn");
    baominBtn->setTitle(QStringLiteral("我要报名"));
    baominBtn->setTitleColor(Qt::white);
    baominBtn->setTitleFont(platform::ViewHelpers::systemFont(16));
    baominBtn->setBackgroundColor(Extension::hex("#f25771"));
    baominBtn->setCornerRadius(Screen::w(19));
    connect(baominBtn, &platform::Button::clicked, this, [this] { goBaomin(); });

    // The comment box, above the panes, hidden on the introduction.
    m_bar = new QuestionCommentBar(root);
    // The bar asks this before editing starts; the answer false is how a guest is kept from
    // typing.
    m_bar->shouldBeginEditing = [this] {
        return textViewShouldBeginEditing();
    };
    m_bar->onSend = [this] {
        sendText();
    };
    barView = m_bar->barView;
    barView->hide();

    // Needs tabV to exist already. The callback leads to footer(), which asks for the next page.
    m_questions.attach(tabV, this, [this] { footer(); });
}

void V3CourseViewController::layoutPanes()
{
    if (!footView)
        return;
    // Measured from the view's height while the page builds its panes (the screen's).
    const qreal k = Screen::byDeviceClass(136, 126, 146);
    // At scale 1, with a view 568 high and a k of 126, the panes get 568 - 142 - 126 = 300. Both
    // tables take the same height as footView, so neither sticks out of it.
    const int h = qRound(view()->height() - Screen::w(142) - Screen::w(k));
    footView->setGeometry(0, qRound(Screen::w(182)), qRound(Screen::w(320)), h);
    tabV2->setGeometry(0, 0, qRound(Screen::w(320)), h);
    // One page width to the right, which is where changeItem() scrolls for the questions.
    tabV->setGeometry(qRound(Screen::w(320)), 0, qRound(Screen::w(320)), h);
}

bool V3CourseViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on release, like a button. Returning true stops the event here; the events of other
    // watched objects go on to the base class.
    if ((watched == jianBtn || watched == tiwenBtn)
        && event->type() == QEvent::MouseButtonRelease) {
        changeItem(tag(static_cast<QWidget *>(watched)));
        return true;
    }
    return RootViewController::eventFilter(watched, event);
}

// Builds the enrolment message once and hides it. baoming() and closeTip() then just show and hide
// the same view.
void V3CourseViewController::createTip()
{
    hdView = new platform::View(view());
    hdView->setObjectName("hdView");
    QRectF frame(0, 0, Screen::w(190), Screen::w(240));
    // Centred on the screen across, but 10 design points above the middle. moveCenter() moves the
    // frame and keeps its size of 190 by 240.
    frame.moveCenter(
        QPointF(Screen::bounds().width() / 2.0, Screen::bounds().height() / 2.0 - Screen::w(10)));
    hdView->setGeometry(frame.toRect());
    hdView->setBackgroundColor(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1.0f));
    hdView->hide();

    auto *close = new platform::Button(Screen::rect(9, 9, 20, 20), hdView);
    close->setObjectName("closeTipBtn");
    close->setBackgroundImage(platform::imageNamed("V3closeQ"));
    connect(close, &platform::Button::clicked, this, [this] { closeTip(); });
    const QColor white(Qt::white);
    lineLabel(Screen::rect(0, 38, 190, 15), hdView, 16, white, Qt::AlignHCenter,
              QStringLiteral("报名成功"))
        ->setObjectName("tipTitle");
    lineLabel(Screen::rect(0, 85, 190, 10), hdView, 14, white, Qt::AlignHCenter,
              QStringLiteral("节目将会"));
    lineLabel(Screen::rect(0, 100, 190, 10), hdView, 14, white, Qt::AlignHCenter,
              QStringLiteral("在4月12日开始"))
        ->setObjectName("tipDate");
    lineLabel(Screen::rect(0, 120, 190, 10), hdView, 14, white, Qt::AlignHCenter,
              QStringLiteral("赶紧邀请小伙伴一起参与吧"));
    auto *share = new platform::Button(Screen::rect(47, 164, 95, 31), hdView);
    share->setObjectName("shareBtn");
    share->setTitle(QStringLiteral("分享预告"));
    share->setTitleColor(white);
    share->setTitleFont(platform::ViewHelpers::systemFont(18));
    share->setBackgroundColor(Extension::hex("#832232"));
    share->setCornerRadius(Screen::w(4));
}

void V3CourseViewController::baoming()
{
    hdView->show();
    // Brings the message above the panes and the comment bar, whatever has been raised in the
    // meantime.
    hdView->raise();
}

void V3CourseViewController::closeTip()
{
    hdView->hide();
}

// ---- Details and enrolment ----

void V3CourseViewController::getPre()
{
    // Both values go into one arg() call, so a percent sign followed by a digit inside the user id
    // is not mistaken for the second place marker.
    const QString query
        = QStringLiteral("user_id=%1&demand_id=%2").arg(CurrentUser::userId(), m_demand_id);
    QDVNetworkManager::share()->V3getPre(
        query,
        [this](const QVariant &result, bool success) {
            // A details reply that is not a dictionary shows nothing.
            if (!success || result.typeId() != QMetaType::QVariantMap)
                return;
            const QVariantMap dic = result.toMap();
            // Remembered for sendText(), which puts it into the body of a posted question.
            m_anchorid = detailText(dic, "user_id");
            fillModel(dic);
        },
        this);
}

// Runs after each good details reply, so it must set every widget again and not rely on what an
// earlier reply left.
void V3CourseViewController::fillModel(const QVariantMap &dic)
{
    ImageLoader::setImageWithURL2(topImg, detailText(dic, "image"), platform::imageNamed("banner"));
    timeLab->setText(detailText(dic, "start_time"));
    titleLab->setText(detailText(dic, "title"));
    Tiplab->setText(detailText(dic, "title"));
    NameLab->setText(detailText(dic, "nickname"));
    BiaoLab->setText(detailText(dic, "label"));
    ImageLoader::setImageWithURL2(headImg, detailText(dic, "headportrait"),
                                  platform::imageNamed("vy_defaultx"));

    const QString brief = detailText(dic, "brief");
    content->setText(brief);
    // Everything under the brief moves down by its height b. At scale 1 with b = 100 the text runs
    // from 128 to 228, the button from 242 to 280, and the header ends at 320, which leaves 40
    // below the button.
    const float b = TextViewHeight::spacedHeight(brief, Screen::w(300), 8, 17);
    content->setGeometry(QRectF(Screen::w(10), Screen::w(128), Screen::w(300), b).toRect());
    baominBtn->setGeometry(
        QRectF(Screen::w(47), Screen::w(142) + b, Screen::w(226), Screen::w(38)).toRect());
    foot->setGeometry(QRectF(0, 0, Screen::w(320), Screen::w(220) + b).toRect());

    // Only the text "1" means enrolled.
    const bool in = QDV::isText1(dic.value(QStringLiteral("is_enroll")));
    baominBtn->setTitle(in ? QStringLiteral("取消报名") : QStringLiteral("我要报名"));
    // goBaomin() decides by this tag and not by the title, so the two have to be set together
    // wherever either changes.
    setTag(baominBtn, in ? enrolled : notEnrolled);

    foot->show();
    // Done after the frame is set, so the table receives the header at its final height. It is
    // repeated with each reply because a changed brief changes that height.
    tabV2->setTableHeaderView(foot);
}

void V3CourseViewController::pushLogin()
{
    navigationController()->pushViewController(new V3LoginViewController, true);
}

// Enrols or withdraws, depending on the button's tag. A guest goes to the login page before any
// flag is set, so the button still works on return.
void V3CourseViewController::goBaomin()
{
    if (CurrentUser::isGuest()) {
        pushLogin();
        return;
    }
    // One request at a time: a tap meanwhile would send a second one with the old tag.
    if (m_enrolling)
        return;
    m_enrolling = true;
    const QVariantMap body = QDV::dataForm({{QStringLiteral("user_id"), CurrentUser::userId()},
                                            {QStringLiteral("demand_id"), m_demand_id}});
    // Read once and captured by the reply handler. A details reply arriving in between may change
    // the tag, yet the handler still reports on the request that was really sent.
    const bool enrol = tag(baominBtn) == notEnrolled;
    auto done = [this, enrol](const QVariant &result, bool success) {
        // Cleared before the outcome is looked at, so the early return after a failure also leaves
        // the button usable.
        m_enrolling = false;
        if (!success) {
            // The tag and title stay untouched here, so another tap repeats the same request.
            Toast::showTitle(QStringLiteral("3"), failureText(result), view(), 2.0f);
            return;
        }
        if (enrol) {
            // The new state is written straight to the button without fetching the details again;
            // the next appearance brings the server's own value.
            setTag(baominBtn, enrolled);
            baoming();
            baominBtn->setTitle(QStringLiteral("取消报名"));
        } else {
            setTag(baominBtn, notEnrolled);
            baominBtn->setTitle(QStringLiteral("我要报名"));
        }
    };
    if (enrol)
        QDVNetworkManager::share()->V3postEnroll(body, done, this);
    else
        QDVNetworkManager::share()->V3postDown(body, done, this);
}

// ---- Panes ----

void V3CourseViewController::changeItem(int tag)
{
    // Just starts the scroll. Colours, line and comment box follow from scrollViewDidScroll(), so
    // nothing needs marking here. A tag other than kIntroTag leads to the questions.
    footView->setContentOffset(QPointF(tag == kIntroTag ? 0 : Screen::w(320), 0), true);
}

// The pane switches at the full page width: at scale 1 an offset of 319 still counts as the
// introduction and 320 as the questions. A swipe back therefore changes the marking as soon as it
// leaves 320.
void V3CourseViewController::scrollViewDidScroll(platform::ScrollView *scrollView)
{
    // The tables have this object as delegate as well, and their offsets say nothing about which
    // pane is in view.
    if (scrollView != footView)
        return;
    // An offset of 0 or less is the introduction too, so a jump back without animation
    // leaves nothing of the questions' marking.
    showPane(scrollView->contentOffset().x() >= Screen::w(320));
}

void V3CourseViewController::showPane(bool questions)
{
    // A scroll reports many offsets for one change of pane. Without this check each report would
    // cancel the line's slide and start it afresh.
    if (questions == m_questionsShown)
        return;
    m_questionsShown = questions;
    jianBtn->setTextColor(Extension::hex(questions ? "#333333" : "#f25771"));
    tiwenBtn->setTextColor(Extension::hex(questions ? "#f25771" : "#333333"));
    barView->setVisible(questions);
    if (m_lineAnimation)
        m_lineAnimation->cancel();
    // Starts from where the line is now, not from its resting place, so turning back halfway does
    // not make it jump.
    const qreal from = huaLine->x();
    // Both places centre the 71-wide line under its tab: 45 + 35.5 = 80.5 for the tab from 0 to
    // 160, and 205 + 35.5 = 240.5 for the one from 160 to 320.
    const qreal to = Screen::w(questions ? 205 : 45);
    // The pointer turns null if the label is deleted, so a step of the animation that comes later
    // does nothing instead of touching freed memory.
    QPointer<platform::Label> line(huaLine);
    m_lineAnimation = platform::Animation::start(this, kPaneMs, [line, from, to](qreal t) {
        if (line)
            line->move(qRound(from + (to - from) * t), line->y());
    });
}

// ---- Questions ----

void V3CourseViewController::getQuestionList()
{
    // Every appearance starts at page 1; replies of older loads are dropped.
    m_questions.reload(m_demand_id);
}

void V3CourseViewController::footer()
{
    m_questions.more(m_demand_id);
}

// Called through the bar when the user taps into the box. The login page is pushed before false is
// returned, so a guest sees why typing did not start.
bool V3CourseViewController::textViewShouldBeginEditing()
{
    if (CurrentUser::isGuest()) {
        pushLogin();
        return false;
    }
    return true;
}

void V3CourseViewController::sendText()
{
    // A guest signs in first; the box keeps the text for afterwards.
    if (CurrentUser::isGuest()) {
        pushLogin();
        return;
    }
    // m_anchorid comes from the last good details reply, so the body depends on getPre() having
    // been answered.
    const QVariantMap body = QuestionPost::body(CurrentUser::userId(), m_bar->text(),
                                                QStringLiteral("0"), m_anchorid, m_demand_id);
    QDVNetworkManager::share()->V3postQuestion(
        QDV::dataForm(body),
        [this](const QVariant &, bool success) {
            // A failed post leaves the keyboard and the box as they are, so the user can send
            // again.
            if (!success)
                return;
            Toast::showTitle(QStringLiteral("1"), QStringLiteral("发送成功"), view(), 2.0f);
            platform::Keyboard::resignFirstResponder(m_bar->speakInput);
            // Reads the list again from the server instead of adding a row locally, so the new
            // question appears as the server returns it.
            getQuestionList();
        },
        this);
}

void V3CourseViewController::touchesBegan(QMouseEvent *event)
{
    RootViewController::touchesBegan(event);
    // A touch outside the box closes the keyboard. m_bar is used unchecked, which holds because
    // viewDidLoad() creates it.
    platform::Keyboard::resignFirstResponder(m_bar->speakInput);
}

// ---- Tables ----

int V3CourseViewController::numberOfRowsInSection(platform::TableView *tableView, int)
{
    return tableView == tabV2 ? 1 : m_questions.count();
}

platform::TableViewCell *
V3CourseViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                              const platform::IndexPath &path)
{
    // The introduction's row is an empty, unselectable cell. Each table uses its own reuse
    // identifier, which keeps plain cells and question cells apart.
    if (tableView == tabV2) {
        platform::TableViewCell *cell = tableView->dequeueReusableCell(kIntroCell);
        if (!cell) {
            cell = new platform::TableViewCell(platform::TableViewCell::Style::Default, kIntroCell);
            cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        }
        return cell;
    }
    return m_questions.cell<V3CourseTableViewCell>(tableView, path.row, kQuestionCell);
}

qreal V3CourseViewController::heightForRowAtIndexPath(platform::TableView *tableView,
                                                      const platform::IndexPath &path)
{
    // Just 1 high, so the empty row takes no visible room under the header.
    if (tableView == tabV2)
        return 1;
    // Comes from the height function handed over in the constructor, the same sum setDic() uses to
    // size the row.
    return m_questions.height(path.row);
}
