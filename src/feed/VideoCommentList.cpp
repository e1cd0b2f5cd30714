/*
 * Runs the comments shown over a playing video: it loads them page by page, feeds them to a table,
 * posts new ones and keeps the input bar above the keyboard. setviews() has to run first, since
 * the later steps work on the widgets it builds. Opening the table asks for the current page and
 * starts a repeating timer; replies pass through m_pages, which decides what changed, and an
 * accepted page leads straight to a request for the next. Keyboard notices set m_keyboard, the
 * height that moveTable() animates to and layoutBar() restores.
 */
#include "VideoCommentList.h"

#include "V4playerTableViewCell.h"
#include "VideoCommentHost.h"
#include "app/state/DefaultsKeys.h"
#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "common/TextLimit.h"
#include "network/QDVNetworkManager.h"
#include "network/ReplyRule.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/Services.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

#include <QLoggingCategory>
#include <QMouseEvent>

using platform::Keyboard;
using platform::Screen;
using platform::ViewHelpers::setTag;
using platform::ViewHelpers::tag;

Q_LOGGING_CATEGORY(lcComments, "velmora.comments", QtInfoMsg)

namespace {

const QString cellIdentifier = QStringLiteral("jbCell");

int units(qreal design)
{
    return qRound(Screen::w(design));
}

} // namespace

VideoCommentList::VideoCommentList(VideoCommentHost *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{ }

VideoCommentList::~VideoCommentList()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QString VideoCommentList::userId() const
{
    return CurrentUser::userId();
}

// ---- Views ----

platform::TableView *VideoCommentList::table() const
{
    return m_table;
}

platform::View *VideoCommentList::entry() const
{
    return m_entry;
}

void VideoCommentList::setviews()
{
    QWidget *root = m_host->commentsView();
    const int screenWidth = Screen::bounds().width();

    auto *table = new platform::TableView(root);
    table->setObjectName("tabV");
    table->hide();
    // The table ends 115 design units above the bottom of the page (240 + H - 355 = H - 115). The
    // entry strip starts at H - 120, but its visible box sits 10 units further down, so the two do
    // not meet on screen. Keep 240 and 355 in step with tableCentre(), which works out the same
    // resting place.
    table->setGeometry(0, units(240), screenWidth, root->height() - units(355));
    table->setBackgroundColor(Qt::transparent);
    table->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    table->setShowsVerticalScrollIndicator(true);
    table->setAllowsSelection(false);
    table->setDataSource(this);
    table->setDelegate(this);
    m_table = table;

    auto *entry = new platform::View(root);
    entry->setObjectName("pingLun");
    entry->hide();
    entry->setGeometry(0, root->height() - units(120), screenWidth, units(35));
    entry->setTapHandler([this] { Gomes(); });
    auto *box = new platform::View(Screen::rect(10, 10, 240, 25), entry);
    box->setObjectName("pingLunBox");
    box->setBackgroundColor(QColor(0, 0, 0, qRound(0.2 * 255)));
    box->setCornerRadius(Screen::w(4));
    box->setClipsToBounds(true);
    platform::ViewHelpers::setUserInteractionEnabled(box, false);
    auto *hint = new platform::Label(Screen::rect(15, 15, 240, 15), entry);
    hint->setObjectName("pingLunLab");
    hint->setTextColor(Qt::white);
    hint->setFontSize(12);
    hint->setText(QStringLiteral("在此输入你的评论"));
    platform::ViewHelpers::setUserInteractionEnabled(hint, false);
    m_entry = entry;

    createKeyboard();

    QObject::connect(m_host->commentsButton(), &platform::Button::clicked, this,
                     [this] { targetChange(); });
}

void VideoCommentList::createKeyboard()
{
    // White over the playing video, the send title in the theme colour.
    QuestionCommentBar::Look look;
    look.barColor = QColor(255, 255, 255, qRound(0.3 * 255));
    look.underlineColor = Extension::colorWithHexString(QStringLiteral("#a3a3a3"));
    look.textColor = Qt::white;
    look.placeholderColor = Qt::white;
    look.sendTitleColor = Extension::colorWithHexString(QStringLiteral("#f25771"));
    look.sendFontSize = 18;
    look.boxLeft = 15;
    look.boxRightInset = 50;
    look.sendWidth = 50;
    look.sendRightInset = 0;
    m_box = new QuestionCommentBar(m_host->commentsView(), look);
    m_box->onSend = [this] {
        sendText();
    };
    barView = m_box->barView;
    speakInput = m_box->speakInput;
    sendBtn = m_box->sendBtn;
    // barView is a plain pointer that does not notice deletion; this QPointer copy does, and
    // viewsAlive() relies on it.
    m_bar = barView;
    barView->hide();
}

bool VideoCommentList::viewsAlive() const
{
    // The page's view goes before the page; its text box leaving the focus on the way out
    // still hides the keyboard.
    return m_table && m_bar;
}

void VideoCommentList::layoutBar()
{
    if (!viewsAlive())
        return;
    // A keyboard move under way was worked out from the frames the page had before this
    // layout (a page that turns gets the keyboard's notices before its new size). The frames
    // just set win: the move stops, and only a keyboard still up lifts the table and the bar.
    if (m_animation && m_animation->isRunning()) {
        // The table and the bar move in one animation. After the cancel the lift would be stuck
        // part way, so it is set to m_keyboard, the height the move was heading for.
        m_animation->cancel();
        m_box->setLift(m_keyboard);
    }
    m_box->placeBar();
    if (m_keyboard > 0)
        centreTable(tableCentre(m_keyboard));
}

// ---- Opening, loading and the re-poll ----

void VideoCommentList::targetChange()
{
    platform::Button *button = m_host->commentsButton();
    if (tag(button) == VideoCommentHost::commentsClosedTag) {
        setTag(button, VideoCommentHost::commentsOpenTag);
        button->setBackgroundImage(platform::imageNamed("mesgDown"));
        m_table->show();
        m_entry->show();
        getQuestionList();
        // A timer left from an earlier opening would go on polling beside the new one, so it goes
        // first.
        stopTimer();
        m_timer = new platform::Timer(this);
        m_timer->setInterval(repollMs);
        QObject::connect(m_timer, &platform::Timer::timeout, this, [this] { getQuestionListX(); });
        m_timer->start();
        return;
    }
    // Closing keeps the loaded rows in m_pages, so the next opening shows them at once and asks
    // for the current page again.
    setTag(button, VideoCommentHost::commentsClosedTag);
    stopTimer();
    button->setBackgroundImage(platform::imageNamed("mesg"));
    m_table->hide();
    m_entry->hide();
}

void VideoCommentList::stopTimer()
{
    if (m_timer) {
        m_timer->stop();
        // Deletion waits for the event loop, so the timer stays valid even if this runs inside its
        // own timeout. Clearing the pointer makes a second call do nothing.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}

void VideoCommentList::getQuestionList()
{
    load(m_pages.current());
}

void VideoCommentList::getQuestionListX()
{
    load(m_pages.again());
}

void VideoCommentList::footer()
{
    if (const std::optional<VideoCommentPages::Ticket> next = m_pages.footer())
        load(*next);
}

void VideoCommentList::load(const VideoCommentPages::Ticket &ticket)
{
    // For user 7, video 42 and page 3 this gives user_id=7&demand_id=42&page=3.
    const QString query = QStringLiteral("user_id=%1&demand_id=%2&page=%3")
                              .arg(userId(), m_host->commentsDemandId().toString())
                              .arg(ticket.page);
    QPointer<VideoCommentList> self(this);
    QDVNetworkManager::share()->V5pingX(
        query,
        [self, ticket](const QVariant &result, bool success) {
            if (self)
                self->applyReply(ticket, result, success);
        },
        parent());
}

void VideoCommentList::applyReply(const VideoCommentPages::Ticket &ticket, const QVariant &result,
                                  bool success)
{
    // Checked before apply(), so a reply that comes after the views are gone leaves the paging
    // state untouched as well.
    if (!viewsAlive())
        return;
    switch (m_pages.apply(ticket, success, result)) {
    case VideoCommentPages::Change::Dropped:
    case VideoCommentPages::Change::Lost:
        return;
    case VideoCommentPages::Change::Failed:
        // A failed page brings no rows, so the table glides to the last one it has. An empty list
        // is skipped, as its last row would be -1.
        if (m_pages.count() > 0)
            m_table->scrollToRowAtIndexPath(platform::IndexPath::forRow(m_pages.count() - 1),
                                            platform::TableView::ScrollPosition::Bottom, true);
        return;
    case VideoCommentPages::Change::Added: {
        // m_pages already holds the new rows here, so numberOfRowsInSection() agrees with the
        // insertion. With 20 rows listed and a reply of 10, of which 4 are known, rows 20 to 25
        // are inserted.
        QList<platform::IndexPath> paths;
        for (int row = m_pages.appendedFrom(); row < m_pages.count(); ++row)
            paths.append(platform::IndexPath::forRow(row));
        if (!paths.isEmpty())
            m_table->insertRowsAtIndexPaths(paths);
        // The next page is asked for even when this one held only known comments, so loading goes
        // on without scrolling until a page fails or is lost.
        footer();
        return;
    }
    }
}

// ---- Table ----

int VideoCommentList::numberOfRowsInSection(platform::TableView *, int)
{
    return m_pages.count();
}

platform::TableViewCell *VideoCommentList::cellForRowAtIndexPath(platform::TableView *tableView,
                                                                 const platform::IndexPath &path)
{
    auto *cell
        = qobject_cast<V4playerTableViewCell *>(tableView->dequeueReusableCell(cellIdentifier));
    if (!cell) {
        cell = new V4playerTableViewCell(platform::TableViewCell::Style::Default, cellIdentifier);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    if (const PagedList::Row row = m_pages.row(path.row))
        cell->setDic(*row);
    return cell;
}

qreal VideoCommentList::heightForRowAtIndexPath(platform::TableView *,
                                                const platform::IndexPath &path)
{
    const PagedList::Row row = m_pages.row(path.row);
    if (!row)
        return 0;
    // The row is as high as the cell makes itself for its comment; the measure is kept,
    // since rows only ever get appended and the scale changes only with the screen.
    const double s = V4playerTableViewCell::stretch();
    if (s != m_heightScale) {
        m_heights.clear();
        m_heightScale = s;
    }
    // -1 marks a row not yet measured. Going from 20 to 30 rows keeps the first 20 heights and
    // adds ten marks, so only new rows are measured.
    if (m_heights.size() < size_t(m_pages.count()))
        m_heights.resize(size_t(m_pages.count()), -1);
    qreal &height = m_heights[size_t(path.row)];
    if (height < 0)
        height = V4playerTableViewCell::heightForDic(*row);
    return height;
}

// ---- Input ----

void VideoCommentList::Gomes()
{
    barView->show();
    // Puts the bar in front of its sibling widgets before the text box takes the focus.
    barView->raise();
    speakInput->setFocus(Qt::OtherFocusReason);
}

QString VideoCommentList::cutText(const QString &text, int limit)
{
    return TextLimit::cut(text, limit);
}

void VideoCommentList::textViewDidChange()
{
    if (m_box)
        m_box->textViewDidChange();
}

void VideoCommentList::sendText()
{
    Keyboard::resignFirstResponder(speakInput);
    const QString text = speakInput->text();
    if (text.isEmpty())
        return;
    platform::Services::analytics().event("VideoComment");
    const QVariantMap params {
        {"user_id", userId()},
        {"demand_id", m_host->commentsDemandId()},
        {"content", QDV::getChangeStr(text)},
        {"nickname", m_host->commentsNickname()},
    };
    QPointer<VideoCommentList> self(this);
    QDVNetworkManager::share()->V5resume(
        QDV::dataForm(params),
        [self](const QVariant &, bool success) {
            // A failed send leaves the typed text in the box, so the user can send it again.
            if (!self || !success)
                return;
            Keyboard::resignFirstResponder(self->speakInput);
            self->speakInput->setText(QString());
            self->m_host->commentPosted();
            // Steps back one page: from page 5 the load asks for page 4, and the chain then walks
            // on to 5 and 6. Comments already listed are not added twice.
            self->load(self->m_pages.afterSend());
        },
        parent());
}

// ---- Keyboard ----

void VideoCommentList::viewWillAppear()
{
    Keyboard::observe(
        this, [this](const platform::Notification &n) { keyboardWillShow(n); },
        [this](const platform::Notification &n) { keyboardWillHidden(n); });
}

void VideoCommentList::viewWillDisappear()
{
    // Ends both keyboard handlers, so a page out of sight does not move its table for a keyboard
    // raised elsewhere.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QPointF VideoCommentList::tableCentre(int keyboard) const
{
    const int viewHeight = m_host->commentsView()->height();
    // In the wide layout the offsets are plain pixels, not scaled units: a view 320 high centres
    // the table at (320 - 130) / 2 + 60 = 155, less the keyboard.
    if (m_host->isWide())
        return QPointF(Screen::bounds().height() / 320.0 * 160,
                       (viewHeight - 130) / 2.0 + 60 - keyboard);
    // At rest the centre matches the frame from setviews(). With a keyboard the base drops by 60
    // units, so the table rises by less than the keyboard's height: at one pixel per unit, a view
    // 667 high and a keyboard of 250 give 300 + 156 - 250 = 206 against 396 at rest, a rise of
    // 190.
    const qreal top = keyboard > 0 ? Screen::w(300) : Screen::w(240);
    return QPointF(Screen::bounds().width() / 2.0,
                   top + (viewHeight - Screen::w(355)) / 2 - keyboard);
}

void VideoCommentList::centreTable(const QPointF &centre)
{
    QRectF frame(QPointF(0, 0), QSizeF(m_table->size()));
    frame.moveCenter(centre);
    m_table->move(frame.topLeft().toPoint());
}

void VideoCommentList::moveTable(int keyboard)
{
    if (!viewsAlive())
        return;
    // The old move would go on writing positions against the new one. The starting points are read
    // after it stops, so a reversal begins where the table stands.
    if (m_animation)
        m_animation->cancel();
    platform::TableView *table = m_table;
    const QPointF from = QRectF(table->geometry()).center();
    const QPointF to = tableCentre(keyboard);
    const int liftFrom = m_box->lift();
    // Set to the final height before the move begins, because layoutBar() may need it half way.
    m_keyboard = keyboard;
    QPointer<VideoCommentList> self(this);
    m_animation = platform::Animation::start(
        this, keyboardAnimationMs, [self, from, to, liftFrom, keyboard](qreal t) {
            if (!self || !self->viewsAlive())
                return;
            self->centreTable(from + (to - from) * t);
            self->m_box->setLift(qRound(liftFrom + (keyboard - liftFrom) * t));
        });
}

void VideoCommentList::keyboardWillShow(const platform::Notification &notification)
{
    const int height = notification.userInfo.value(Keyboard::frameEndUserInfoKey).toRect().height();
    qCInfo(lcComments, "键盘高度：%f", double(height));
    if (height == 0 || !viewsAlive())
        return;
    if (m_host->isWide())
        m_host->setHeadHiddenForKeyboard(true);
    moveTable(height);
}

void VideoCommentList::keyboardWillHidden(const platform::Notification &notification)
{
    const int height = notification.userInfo.value(Keyboard::frameEndUserInfoKey).toRect().height();
    qCInfo(lcComments, "键盘高度：%f", double(height));
    if (!viewsAlive())
        return;
    if (m_host->isWide())
        m_host->setHeadHiddenForKeyboard(false);
    // The bar vanishes at once while the table glides back; its lift still runs down to 0, ready
    // for the next showing.
    barView->hide();
    moveTable(0);
}

void VideoCommentList::touchesBegan(QMouseEvent *event)
{
    if (!viewsAlive())
        return;
    // The global position is mapped into the bar, as the event's own position may be relative to
    // another widget. A null event counts as a touch outside.
    if (barView->isVisible() && event
        && barView->rect().contains(barView->mapFromGlobal(event->globalPosition().toPoint())))
        return;
    Keyboard::resignFirstResponder(speakInput);
    barView->hide();
}
