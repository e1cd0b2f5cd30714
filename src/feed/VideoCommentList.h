#pragma once

#include "feed/core/VideoCommentPages.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <vector>

class QMouseEvent;
class QuestionCommentBar;
class VideoCommentHost;

namespace platform {
class Animation;
class Button;
class PlaceholderTextView;
class TableView;
class Timer;
struct Notification;
class View;
} // namespace platform

// The comment list of the video page: the comment table over the video with its entry box,
// the chain of page loads and the 5-second re-poll while the table is open, and the input
// bar above the keyboard that sends a text comment under the page's random nickname.
//
// The paging state is its own (VideoCommentPages); the table and the entry box lie on the
// page's view, and the page keeps them as its own (tabV, pingLun), so its layouts handle them
// like any of its views. What the list needs of the page it asks through VideoCommentHost.
class VideoCommentList
    : public QObject
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    // `host` answers for the page; `parent` (the page) also owns the list's server calls.
    VideoCommentList(VideoCommentHost *host, QObject *parent);
    ~VideoCommentList() override;

    // Builds the table, the entry box and the input bar on the page and wires the page's
    // comments button to targetChange().
    void setviews();
    void createKeyboard();

    // Opens the table (tag 100) or closes it.
    void targetChange();
    void getQuestionList();
    void getQuestionListX();
    void footer();
    // Leaving the page: the re-poll stops and is forgotten; the button is not changed.
    void stopTimer();
    void Gomes();
    void sendText();
    void textViewDidChange();

    // The page's appearance: the keyboard is observed while the page is shown.
    void viewWillAppear();
    void viewWillDisappear();
    // After every layout of the page: the input bar sits on the keyboard, the table stays
    // lifted while the keyboard is up.
    void layoutBar();
    // A touch on the page: the text box gives up the keyboard and the bar goes, unless the
    // touch is on the bar itself.
    void touchesBegan(QMouseEvent *event);

    void keyboardWillShow(const platform::Notification &notification);
    void keyboardWillHidden(const platform::Notification &notification);

    // The text box's length limit in UTF-16 units.
    static constexpr int maxTextLength = 2000;
    // The shared comment box the input bar is.
    QuestionCommentBar *commentBar() const { return m_box; }
    // The text cut to at most `limit` units without splitting a surrogate pair.
    static QString cutText(const QString &text, int limit);
    static constexpr int repollMs = 5000;
    static constexpr int keyboardAnimationMs = 200;

    // The comment table and the entry box under it, made by setviews().
    platform::TableView *table() const;
    platform::View *entry() const;

    platform::View *barView = nullptr;
    platform::PlaceholderTextView *speakInput = nullptr;
    platform::Button *sendBtn = nullptr;

    const VideoCommentPages &pages() const { return m_pages; }
    // Replies applied here change the state without touching the table.
    VideoCommentPages &pages() { return m_pages; }
    // The 5-second re-poll; present only while the table is open and the page is shown.
    platform::Timer *timer() const { return m_timer; }

    // TableViewDataSource and TableViewDelegate.
    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;

private:
    void load(const VideoCommentPages::Ticket &ticket);
    void applyReply(const VideoCommentPages::Ticket &ticket, const QVariant &result, bool success);
    QPointF tableCentre(int keyboard) const;
    void moveTable(int keyboard);
    void centreTable(const QPointF &centre);
    QString userId() const;
    bool viewsAlive() const;

    VideoCommentHost *m_host;
    QuestionCommentBar *m_box = nullptr;
    QPointer<platform::TableView> m_table;
    QPointer<platform::View> m_entry;
    QPointer<platform::View> m_bar;
    VideoCommentPages m_pages;
    platform::Timer *m_timer = nullptr;
    std::vector<qreal> m_heights;
    double m_heightScale = 0;
    int m_keyboard = 0;
    QPointer<platform::Animation> m_animation;
};
