/*
 * Shows a web page as the header of a question list, with a comment bar for writing. setviews
 * builds the three and starts the page; each appearance then reloads the list through m_questions,
 * which also supplies the table's row count, cells and heights. Choosing a row lets the bar set
 * the reply target, and sendText combines that target, the typed text and m_demand_id into one
 * post. Guests are sent to sign-in both when they start to type and when they send.
 */
#include "V3ZixunViewController.h"

#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "common/QDVText.h"
#include "common/QDVWire.h"
#include "network/QDVNetworkManager.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/screenkit/Toast.h"
#include "platform/screenkit/WebPageFetch.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "tabbar/community/V3DVideoTableViewCell.h"
#include "tabbar/content/core/QuestionPost.h"
#include "usercentre/CentreNavBar.h"
#include "usercentre/V3LoginViewController.h"

#include <QLoggingCategory>

using platform::Screen;

Q_LOGGING_CATEGORY(lcZixun, "velmora.zixun", QtInfoMsg)

namespace {

const QString kZixunCell = QStringLiteral("Cell");
constexpr int kRevealMs = 1000;

} // namespace

// m_questions is given the cell's own height function, so row heights come from the same class
// that draws the rows.
V3ZixunViewController::V3ZixunViewController(QObject *parent)
    : RootViewController(parent)
    , m_questions(&V3DVideoTableViewCell::heightForDic)
{
    setHidesTabBar(true);
}

V3ZixunViewController::~V3ZixunViewController() = default;

void V3ZixunViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3ZixunViewControllerView");
    platform::ViewHelpers::setBackgroundColor(view(), Qt::white);
    setNav();
    setviews();
}

void V3ZixunViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    // Observed only while the screen is showing; viewWillDisappear ends it, so that the bar does
    // not answer the keyboard of a screen pushed on top, such as sign-in.
    m_bar->startObservingKeyboard();
    getQuestionList();
}

void V3ZixunViewController::viewWillDisappear(bool animated)
{
    RootViewController::viewWillDisappear(animated);
    m_bar->stopObservingKeyboard();
}

void V3ZixunViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("Velmora"),
                           Extension::colorWithHexString(QStringLiteral("#333333")));
    CentreNavBar::setBackButton(this, [this] { goBack(); });
    CentreNavBar::setMoreButton(this, 6, 13, 7, 0);
}

void V3ZixunViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V3ZixunViewController::setviews()
{
    // The page is always fetched anew; only the web views' own pictures are dropped.
    platform::WebView::clearCache();
    WebPageFetch::install();

    m_webView = new platform::WebView(view());
    m_webView->setObjectName("webView");
    m_webView->setGeometry(Screen::rect(0, 0, 320, 504));
    m_webView->hide();
    m_webView->setDelegate(this);
    m_webView->setScalesPageToFit(true);

    tabV = new platform::TableView(QRect(), platform::TableView::Style::Plain, view());
    tabV->setObjectName("tabV");
    tabV->setBackgroundColor(Qt::transparent);
    tabV->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    tabV->setShowsVerticalScrollIndicator(true);
    tabV->setDelegate(this);
    tabV->setDataSource(this);
    // The page scrolls with the list, above its first row; until it has loaded its room
    // stays empty.
    tabV->setTableHeaderView(m_webView);
    // webViewDidFinishLoad takes a hidden web view to mean that the page has not been shown yet,
    // so it must still be hidden after becoming the table's header; otherwise the fade-in would be
    // skipped.
    m_webView->hide();
    layoutTable();
    m_questions.attach(tabV, this, [this] { footer(); });

    m_bar = new QuestionCommentBar(view());
    m_bar->shouldBeginEditing = [this] {
        return textViewShouldBeginEditing();
    };
    m_bar->onSend = [this] {
        sendText();
    };
    barView = m_bar->barView;

    // Comes last, so that the delegate, the list and the bar are in place before the page can
    // report anything. m_href is loaded only here.
    m_webView->loadRequest(QUrl(m_href));
}

void V3ZixunViewController::layoutTable()
{
    if (!tabV)
        return;
    // m is negative and shortens the table: 64 design units less than the view for
    // DeviceClass::Other, 54 for the rest.
    const qreal m = Screen::deviceClass() == Screen::DeviceClass::Other ? -64 : -54;
    tabV->setGeometry(0, 0, qRound(Screen::w(320)), view()->height() + qRound(Screen::w(m)));
}

// ---- Web page ----

bool V3ZixunViewController::webViewShouldStartLoadWithRequest(platform::WebView *, const QUrl &url,
                                                              NavigationType)
{
    qCInfo(lcZixun, "%s", qPrintable(url.toString()));
    return true;
}

void V3ZixunViewController::webViewDidFinishLoad(platform::WebView *webView)
{
    // Shown once, faded in; later pages of the view need nothing.
    if (!webView->isHidden())
        return;
    // Made transparent before show(), or the page could flash up at full strength before the first
    // step. The animation then raises the alpha to 1 over kRevealMs, one second.
    platform::ViewHelpers::setAlpha(webView, 0);
    webView->show();
    // The animation may outlast the web view, so it holds a QPointer, which turns null when the
    // view is deleted.
    QPointer<platform::WebView> shown(webView);
    platform::Animation::start(this, kRevealMs, [shown](qreal t) {
        if (shown)
            platform::ViewHelpers::setAlpha(shown, t);
    });
}

// ---- Questions ----

void V3ZixunViewController::getQuestionList()
{
    // Every appearance starts at page 1; replies of older loads are dropped.
    m_questions.reload(m_demand_id);
}

void V3ZixunViewController::footer()
{
    m_questions.more(m_demand_id);
}

int V3ZixunViewController::numberOfRowsInSection(platform::TableView *, int)
{
    return m_questions.count();
}

platform::TableViewCell *
V3ZixunViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                             const platform::IndexPath &path)
{
    return m_questions.cell<V3DVideoTableViewCell>(tableView, path.row, kZixunCell);
}

qreal V3ZixunViewController::heightForRowAtIndexPath(platform::TableView *,
                                                     const platform::IndexPath &path)
{
    return m_questions.height(path.row);
}

void V3ZixunViewController::didSelectRowAtIndexPath(platform::TableView *,
                                                    const platform::IndexPath &path)
{
    const PagedList::Row row = m_questions.row(path.row);
    if (!row)
        return;
    // replyTo gets the addresses of the two members that sendText posts, so it can set the reply
    // target in place. When it returns false the input is not focused.
    if (!m_bar->replyTo(*row, view(), &m_return_id, &m_return_user_id))
        return;
    m_bar->speakInput->setFocus(Qt::OtherFocusReason);
}

// ---- Writing ----

void V3ZixunViewController::pushLogin()
{
    navigationController()->pushViewController(new V3LoginViewController, true);
}

bool V3ZixunViewController::textViewShouldBeginEditing()
{
    if (CurrentUser::isGuest()) {
        // The false answer refuses the edit, so the input does not start typing beneath the
        // sign-in screen.
        pushLogin();
        return false;
    }
    return true;
}

void V3ZixunViewController::sendText()
{
    // A guest signs in first; the text and the reply target stay for afterwards.
    if (CurrentUser::isGuest()) {
        pushLogin();
        return;
    }
    // The body is put together before the request goes out, so typing on or picking another row
    // meanwhile does not change what is sent.
    const QVariantMap body = QuestionPost::body(CurrentUser::userId(), m_bar->text(), m_return_id,
                                                m_return_user_id, m_demand_id);
    QDVNetworkManager::share()->V3postQuestion(
        QDV::dataForm(body),
        [this](const QVariant &, bool success) {
            if (success)
                Toast::showTitle(QStringLiteral("1"), QStringLiteral("发送成功"), view(), 2.0f);
        },
        this);
}

void V3ZixunViewController::touchesBegan(QMouseEvent *event)
{
    RootViewController::touchesBegan(event);
    // A press that reaches the screen itself, outside the input, ends typing.
    platform::Keyboard::resignFirstResponder(m_bar->speakInput);
}
