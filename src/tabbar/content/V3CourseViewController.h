#pragma once

#include "app/RootViewController.h"
#include "common/PagedList.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "tabbar/content/QuestionListPages.h"

#include <QPointer>
#include <QVariantMap>
#include <vector>

class MJDIYBackFooter;
class QuestionCommentBar;
class SpacedTextLabel;

namespace platform {
class Animation;
class Button;
class ImageView;
class Label;
class ScrollView;
class TableView;
class View;
} // namespace platform

// The course page: a banner with the start time and title over two panes the user switches
// between, the introduction (host, brief, enrolment) and the questions with the comment box.
// Details and the first page of questions are fetched on every appearance.
class V3CourseViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit V3CourseViewController(QObject *parent = nullptr);
    ~V3CourseViewController() override;

    QString demand_id() const { return m_demand_id; }
    void setDemand_id(const QString &demandId) { m_demand_id = demandId; }

    // Enrolment states kept in the enrol button's tag.
    static constexpr int notEnrolled = 200;
    static constexpr int enrolled = 201;

    void setNav();
    void goBack();
    void setviews();
    void createTip();
    void getPre();
    void fillModel(const QVariantMap &dic);
    void goBaomin();
    void baoming();
    void closeTip();
    void changeItem(int tag);
    void getQuestionList();
    void footer();
    void sendText();
    bool textViewShouldBeginEditing();

    // The host's user id once the details have come; empty before.
    QString anchorid() const { return m_anchorid; }
    const PagedList &questions() const { return m_questions.list(); }
    bool isEnrolling() const { return m_enrolling; }
    QuestionCommentBar *commentBar() const { return m_bar; }
    // The pager's pane height H.

    platform::Label *titleLab = nullptr;
    platform::ImageView *topImg = nullptr;
    platform::Label *timeLab = nullptr;
    platform::Label *Tiplab = nullptr;
    platform::Label *jianBtn = nullptr;
    platform::Label *tiwenBtn = nullptr;
    platform::Label *huaLine = nullptr;
    platform::ScrollView *footView = nullptr;
    platform::TableView *tabV2 = nullptr;
    platform::TableView *tabV = nullptr;
    platform::View *foot = nullptr;
    platform::ImageView *headImg = nullptr;
    platform::Label *NameLab = nullptr;
    platform::Label *BiaoLab = nullptr;
    SpacedTextLabel *content = nullptr;
    platform::Button *baominBtn = nullptr;
    platform::View *hdView = nullptr;
    platform::View *barView = nullptr;
    MJDIYBackFooter *refreshFooter() const { return m_questions.footer(); }

    // The scroll delegate of the pager (through the tables' delegate role).
    void scrollViewDidScroll(platform::ScrollView *scrollView) override;

    // TableViewDataSource and TableViewDelegate of both tables.
    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPane(bool questions);
    void pushLogin();
    void layoutPanes();

    QString m_demand_id;
    QString m_anchorid;
    QuestionListPages m_questions;
    QuestionCommentBar *m_bar = nullptr;
    bool m_enrolling = false;
    bool m_questionsShown = false;
    QPointer<platform::Animation> m_lineAnimation;
};
