#pragma once

#include "app/RootViewController.h"
#include "common/PagedList.h"
#include "feed/player/JRControlViewDelegate.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/ui/Orientation.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "tabbar/content/QuestionListPages.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class JRPlayerView;
class MJDIYBackFooter;
class SpacedTextLabel;

namespace platform {
class Button;
class Label;
class TableView;
class View;
} // namespace platform

// The page of one programme, opened with nothing but its id: a player area with the
// programme's title and cover, the title, author and brief, the counts of collections and
// comments over a dark bar at the bottom, and the questions asked on it, page by page. A
// signed-in user asks or replies through the comment box, which rides on the keyboard and is
// hidden with it, and collects or uncollects the programme.
class V3DetailVideoViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
    , public JRControlViewDelegate
{
    Q_OBJECT
public:
    explicit V3DetailVideoViewController(QObject *parent = nullptr);
    ~V3DetailVideoViewController() override;

    QString demand_id() const { return m_demand_id; }
    void setDemand_id(const QString &demandId) { m_demand_id = demandId; }

    // The collect button's tag: what the next tap asks for.
    static constexpr int notCollected = 200;
    static constexpr int collected = 201;

    JRPlayerView *player() const;
    // The reply target; null texts until the details have come.
    QString return_id() const { return m_return_id; }
    QString return_user_id() const { return m_return_user_id; }
    QString downloadUrlx() const { return m_downloadUrlx; }
    // The question list (`page`, `canMove`, the rows shown).
    const PagedList &questions() const { return m_questions.list(); }
    qint64 page() const { return m_questions.list().page(); }
    bool canMove() const { return m_questions.list().canMove(); }
    QuestionCommentBar *commentBar() const { return m_bar; }
    MJDIYBackFooter *refreshFooter() const { return m_questions.footer(); }
    // Whether the collect button shows the collected picture.
    bool showsCollected() const { return m_showsCollected; }

    void setNav();
    void setviews();
    void getLive();
    void createPlay(const QVariantMap &details);
    void fillModel(const QVariantMap &details);
    void getQuestionList();
    void footer();
    void goText();
    void sendText();
    void goShou(platform::Button *sender);
    void playVideo(platform::Button *sender);
    void goBack();

    // Orientation.
    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;
    platform::Orientation preferredInterfaceOrientationForPresentation() const override;
    void interfaceOrientation(int orientation);
    void fullScreenDidSelected() override;
    void closeFullScreen();
    void addNotification();
    void statusBarOrientationChange(platform::Orientation orientation);
    void changeStatusOrientation(int orientation);

    // The test download of `downloadUrlx`; nothing on the screen starts it.
    void down();

    // The height a text view `width` wide needs for `text` in the system font of `fontSize`.
    static qreal heightForString(const QString &text, qreal fontSize, qreal width);

    platform::TableView *tabV = nullptr;
    platform::View *headView = nullptr;
    platform::Button *playBtn = nullptr;
    platform::Label *titleLab = nullptr;
    platform::Label *authorLab = nullptr;
    SpacedTextLabel *content = nullptr;
    platform::View *bottomView = nullptr;
    platform::Button *btnF = nullptr;
    platform::Label *lab = nullptr;
    platform::Button *commentBtn = nullptr;
    platform::Label *lab2 = nullptr;
    platform::View *barView = nullptr;

    // TableViewDataSource and TableViewDelegate of the question table.
    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void touchesBegan(QMouseEvent *event) override;

private:
    void layoutViews();
    void pushLogin();
    void setNavigationBarHidden(bool hidden);
    void showCollected(bool collectedNow);
    void collectAnswered(bool add, bool success);

    QString m_demand_id;
    QString m_return_id;
    QString m_return_user_id;
    QString m_downloadUrlx;
    QuestionListPages m_questions;
    QPointer<JRPlayerView> m_player;
    // Goes with the view, which may go first while the keyboard still reports.
    QPointer<QuestionCommentBar> m_bar;
    bool m_showsCollected = false;
};
