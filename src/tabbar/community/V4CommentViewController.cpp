/*
 * Builds a page once, when its view loads, and then only pairs setup with teardown. viewDidLoad()
 * calls setviews(), which stacks the banner parts, the back button and the table, and ends with
 * createKeyboard() for the comment bar. The page is the table's data source and delegate, and
 * answers it from constants. Each appearance hides the navigation bar and starts the bar's
 * keyboard observation; each disappearance undoes both, so m_bar has to exist before the first
 * appearance.
 */
#include "V4CommentViewController.h"

#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/widgets/CZCountDownView.h"
#include "platform/widgets/GifView.h"
#include "tabbar/content/V3CourseTableViewCell.h"

#include <QFile>
#include <QLoggingCategory>

using platform::Screen;

namespace {

Q_LOGGING_CATEGORY(lcPreviewComments, "velmora.previewcomments", QtInfoMsg)

QByteArray naoGif()
{
    // A resource that fails to open gives an empty array, which setviews() passes to GifView
    // without a check.
    QFile file(QStringLiteral(":/images/nao.gif"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

const QString V4CommentViewController::cellIdentifier = QStringLiteral("courseCell");

V4CommentViewController::V4CommentViewController(QObject *parent)
    : platform::ViewController(parent)
{
    setObjectName("V4CommentViewController");
}

// The animation and the countdown are children of the page's view and go with it; nothing
// keeps ticking for a page that has closed.
V4CommentViewController::~V4CommentViewController() = default;

// The bar is made in createKeyboard(), so this and the two accessors below give nullptr until
// setviews() has run.
platform::View *V4CommentViewController::barView() const
{
    return m_bar ? m_bar->barView : nullptr;
}

platform::PlaceholderTextView *V4CommentViewController::speakInput() const
{
    return m_bar ? m_bar->speakInput : nullptr;
}

platform::Button *V4CommentViewController::sendBtn() const
{
    return m_bar ? m_bar->sendBtn : nullptr;
}

void V4CommentViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    view()->setObjectName("V4CommentViewControllerView");
    setviews();
}

void V4CommentViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    navigationController()->setNavigationBarHidden(true, animated);
    m_bar->startObservingKeyboard();
}

void V4CommentViewController::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    navigationController()->setNavigationBarHidden(false, animated);
    m_bar->stopObservingKeyboard();
}

void V4CommentViewController::layoutTable()
{
    if (!m_tabV)
        return;
    // At a scale of 1 in a view 568 high the table gets 568 - 142 - 40 = 386. In a view too short
    // for both margins, qMax holds the height at 0 instead of letting it go negative.
    const int top = qRound(Screen::w(142));
    m_tabV->setGeometry(0, top, qRound(Screen::w(320)),
                        qMax(0, view()->height() - top - qRound(Screen::w(40))));
}

void V4CommentViewController::setviews()
{
    QWidget *v = view();
    platform::ViewHelpers::setBackgroundColor(v, Qt::white);

    auto *strip = new platform::Label(Screen::rect(0, 0, 320, 20), v);
    strip->setObjectName("statusStrip");
    strip->setBackgroundColor(Qt::black);

    m_topImg = new platform::ImageView(platform::imageNamed("abc.png"), v);
    m_topImg->setObjectName("topImg");
    // Set before the shade is made: the shade is a child of the picture and copies its rect()
    // once.
    m_topImg->setGeometry(Screen::rect(0, 20, 320, 142));
    // Black at a fifth of full strength over the picture; a label takes no touches.
    m_shade = new platform::Label(m_topImg->rect(), m_topImg);
    m_shade->setObjectName("shade");
    m_shade->setBackgroundColor(QColor(0, 0, 0, qRound(0.2 * 255)));

    m_gif = new GifView(Screen::rect(125, 45, 60, 48), naoGif(), v);
    // The animation lies over the banner, but touches on it pass through to what is below.
    m_gif->setAttribute(Qt::WA_TransparentForMouseEvents);

    // A countdown of the page's own, not the shared one: the preview page keeps its count.
    m_countDown = CZCountDownView::countDown();
    // The view becomes the owner here. Qt hides a widget when its parent changes, hence the show()
    // at the end of this block.
    m_countDown->setParent(v);
    m_countDown->setGeometry(Screen::rect(70, 105, 180, 15));
    // 10000 seconds is 2 hours, 46 minutes and 40 seconds.
    m_countDown->setTimestamp(countdownSeconds);
    // The block captures nothing, so it does not depend on the page's lifetime.
    m_countDown->setTimerStopBlock([] { qCInfo(lcPreviewComments, "时间停止"); });
    m_countDown->show();

    m_back = new platform::Button(Screen::rect(10, 30, 22, 22), v);
    m_back->setObjectName("backBtn");
    m_back->setBackgroundImage(platform::imageNamed("V4back.png"));
    connect(m_back, &platform::Button::clicked, this, [this] { goBack(); });

    // Starts with an empty rectangle; layoutTable() sizes it and returns early without m_tabV, so
    // that call has to follow this assignment.
    m_tabV = new platform::TableView(QRect(), platform::TableView::Style::Plain, v);
    m_tabV->setObjectName("tabV");
    m_tabV->setBackgroundColor(Qt::transparent);
    m_tabV->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_tabV->setShowsVerticalScrollIndicator(true);
    m_tabV->setDataSource(this);
    m_tabV->setDelegate(this);
    layoutTable();

    createKeyboard();
}

void V4CommentViewController::createKeyboard()
{
    // Made last, so the bar lies above the table. Anyone may type here: the page asks no
    // sign-in, and sending keeps the text and the keyboard as they are.
    m_bar = new QuestionCommentBar(view());
    m_bar->onSend = [this] {
        sendText();
    };
}

void V4CommentViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V4CommentViewController::sendText() { }

// The section is ignored: whichever is asked for has the same rows.
int V4CommentViewController::numberOfRowsInSection(platform::TableView *, int)
{
    return rowCount;
}

platform::TableViewCell *
V4CommentViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                               const platform::IndexPath &)
{
    // Never given a question: every row shows the row's own sample.
    auto *cell
        = qobject_cast<V3CourseTableViewCell *>(tableView->dequeueReusableCell(cellIdentifier));
    // The cast gives nullptr both when nothing can be reused and when the cell is of another
    // class. The new cell carries the same identifier, under which later calls look for it.
    if (!cell) {
        cell = new V3CourseTableViewCell(platform::TableViewCell::Style::Default, cellIdentifier);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    return cell;
}

// One height for every row; at a scale of 1 the ten rows take 700 points.
qreal V4CommentViewController::heightForRowAtIndexPath(platform::TableView *,
                                                       const platform::IndexPath &)
{
    return Screen::w(70);
}
