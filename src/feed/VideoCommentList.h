#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <vector>

class QMouseEvent;
class V4playerViewController;

namespace platform {
class Animation;
class Button;
class PlaceholderTextView;
class TableView;
struct Notification;
class View;
} // namespace platform

// The comment list of the video page: the comment table over the video with its entry box,
// the chain of page loads and the 5-second re-poll while the table is open, and the input
// bar above the keyboard that sends a text comment under the page's random nickname.
//
// It keeps the paging state in the page's own fields (page, canMove, detailArray,
// tempArray, timer, mesLab, tabV, pingLun), so the page's layouts and its leaving steps
// handle the table like any of its views. A comment already in the list (by its
// comment_id) is never added again, whichever reply brings it back.
class VideoCommentList
    : public QObject
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit VideoCommentList(V4playerViewController *page);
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
    // The text cut to at most `limit` units without splitting a surrogate pair.
    static QString cutText(const QString &text, int limit);
    // What identifies a row: its comment_id, or the whole row when it has none.
    static QString rowKey(const QVariantMap &row);
    static constexpr int repollMs = 5000;
    static constexpr int keyboardAnimationMs = 200;

    platform::View *barView = nullptr;
    platform::PlaceholderTextView *speakInput = nullptr;
    platform::Button *sendBtn = nullptr;

    // TableViewDataSource and TableViewDelegate.
    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;

private:
    void applyReply(const QVariant &result, bool success);
    // Appends the rows not shown yet and inserts them into the table.
    void appendRows(const QVariantList &rows);
    void placeBar();
    QPointF tableCentre(int keyboard) const;
    void moveTable(int keyboard);
    void centreTable(const QPointF &centre);
    QString userId() const;
    bool viewsAlive() const;

    V4playerViewController *m_page;
    platform::View *m_underline = nullptr;
    QPointer<platform::TableView> m_table;
    QPointer<platform::View> m_bar;
    QSet<QString> m_shown;
    std::vector<qreal> m_heights;
    double m_heightScale = 0;
    int m_barHeight = 0;
    int m_boxHeight = 0;
    int m_keyboard = 0;
    int m_barLift = 0;
    QPointer<platform::Animation> m_animation;
};
