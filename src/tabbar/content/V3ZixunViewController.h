/*
 * Declares a screen that answers for its table and its web view and leaves paging to
 * QuestionListPages and input to QuestionCommentBar. The caller sets the page address and
 * m_demand_id before showing it; each setter only stores its value, and the two are read at
 * different moments. The public tabV and barView, like the private view pointers, are null until
 * viewDidLoad has run setviews.
 */
#pragma once

#include "app/RootViewController.h"
#include "common/PagedList.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/WebViewDelegate.h"
#include "tabbar/content/QuestionListPages.h"

#include <QPointer>
#include <vector>

class MJDIYBackFooter;
class QuestionCommentBar;

namespace platform {
class TableView;
class View;
class WebView;
} // namespace platform

// The consultation page: its web page on top of the list of questions asked about it, and
// the comment box with which a signed-in user asks or answers one of them.
class V3ZixunViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
    , public platform::WebViewDelegate
{
    Q_OBJECT
public:
    explicit V3ZixunViewController(QObject *parent = nullptr);
    ~V3ZixunViewController() override;

    // The address of the page shown.
    QString href() const { return m_href; }
    // setviews loads this address once, so a value set after the view has loaded does not change
    // the page.
    void setHref(const QString &href) { m_href = href; }

    QString demand_id() const { return m_demand_id; }
    // Read anew by each list load and each post, so a change takes effect with the next one and
    // does not reload the list by itself.
    void setDemand_id(const QString &demandId) { m_demand_id = demandId; }

    void setNav();
    void goBack();
    void setviews();
    void getQuestionList();
    void footer();
    void sendText();
    // False for a guest, after opening the sign-in screen.
    bool textViewShouldBeginEditing();

    // The reply target sent with every question.
    QString return_id() const { return m_return_id; }
    QString return_user_id() const { return m_return_user_id; }
    const PagedList &questions() const { return m_questions.list(); }
    QuestionCommentBar *commentBar() const { return m_bar; }
    platform::WebView *webView() const { return m_webView; }
    MJDIYBackFooter *refreshFooter() const { return m_questions.footer(); }

    platform::TableView *tabV = nullptr;
    // The same view as the comment bar's own barView, copied in setviews.
    platform::View *barView = nullptr;

    // Table answers.
    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &path) override;

    // Web view answers.
    bool webViewShouldStartLoadWithRequest(platform::WebView *webView, const QUrl &url,
                                           NavigationType type) override;
    void webViewDidFinishLoad(platform::WebView *webView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(QMouseEvent *event) override;

private:
    void layoutTable();
    void pushLogin();

    QString m_href;
    QString m_demand_id;
    // Both ids are "0" until a row is chosen, so a question sent before that carries "0" as its
    // reply target.
    QString m_return_id = QStringLiteral("0");
    QString m_return_user_id = QStringLiteral("0");
    QuestionListPages m_questions;
    platform::WebView *m_webView = nullptr;
    QuestionCommentBar *m_bar = nullptr;
};
