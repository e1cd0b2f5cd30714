#pragma once

#include "app/RootViewController.h"
#include "common/PagedList.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class HoldToTalkOverlay;
class HoldToTalkRecorder;
class JRPlayerView;
class MJDIYBackFooter;
class OrderPayment;
class QuestionCommentBar;

namespace platform {
class Animation;
class Button;
class ImageView;
class Label;
class PopupPresenter;
class ScrollView;
class TableView;
} // namespace platform

// The live tab "直播": the live show of the moment, which the screen asks the server for by
// itself. A player area with the show's title and cover; two pages side by side, "简介" (the
// host card and the strip of past episodes) and "问答" (the questions asked on the show,
// paged); a table of guest replies (paged) that covers the pages when opened. The show's id
// is unknown (a null text) until the details arrive, and every list waits for it.
class V3PlayerViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit V3PlayerViewController(QObject *parent = nullptr);
    ~V3PlayerViewController() override;

    JRPlayerView *player() const;

    // State of the show; null texts until the details set them.
    QString demand_id() const { return m_demand_id; }
    QString anchorid() const { return m_anchorid; }
    QString return_id() const { return m_return_id; }
    QString return_user_id() const { return m_return_user_id; }
    QVariantMap jianDic() const { return m_jianDic; }
    double scrollHeight() const { return m_scrollHeight; }
    qint64 jinge() const { return m_jinge; }
    QString downloadUrlx() const { return m_downloadUrlx; }

    // The question list (`page`, `canMove`), the guest replies (`page1`, `canMove1`).
    const PagedList &questions() const { return m_questions; }
    const PagedList &guestReplies() const { return m_guestReplies; }
    const QVariantList &pastArray() const { return m_pastArray; }
    qint64 page() const { return m_questions.page(); }
    qint64 page1() const { return m_guestReplies.page(); }
    bool canMove() const { return m_questions.canMove(); }
    bool canMove1() const { return m_guestReplies.canMove(); }

    platform::ScrollView *footView() const { return m_footView; }
    platform::TableView *tabV2() const { return m_tabV2; }
    platform::TableView *tabV() const { return m_tabV; }
    platform::TableView *JBTable() const { return m_JBTable; }
    QWidget *pastPlayView() const { return m_pastPlayView; }
    QWidget *foot() const { return m_foot; }
    QWidget *foot2() const { return m_foot2; }

    // True while the "问答" page's input bar would show (the page state).
    bool barShown() const { return m_barShown; }

    void setNav();
    void setviews();
    void getLive();
    void createPlay(const QVariantMap &details);
    void playVideo(platform::Button *button);
    void createHeadTable();
    void changeItem(QWidget *tabLabel);

    // The lists.
    void getQuestionList();
    void footer();
    void getJiabin();
    void createFootView();
    void goView(platform::Button *tile);
    void getjiaList();
    void footer1();
    void createJIABIN();
    void jiajiang();
    void shouJia();

    // Questions and replies: the input bar and the hold-to-talk bar, the sign-in gate, the
    // reply target and the text question.
    QuestionCommentBar *commentBar() const { return m_bar; }
    void createKeyboard();
    void change(int tag);
    bool textViewShouldBeginEditing();
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &path) override;
    void sendText();

    // Orientation.
    bool shouldAutorotate() const override;
    int supportedInterfaceOrientations() const override;
    platform::Orientation preferredInterfaceOrientationForPresentation() const override;
    void interfaceOrientation(int orientation);
    void fullScreenDidSelected();
    void closeFullScreen();
    void addNotification();
    void statusBarOrientationChange(platform::Orientation orientation);
    void changeStatusOrientation(int orientation);

    // Tipping the host (the tip panel "悬赏羊毛" and the payment sheet).
    void createXuanShang();
    void createZhifu();
    void shang();
    void cancle();
    void top(platform::Button *amount);
    void cancleX();
    void weixinMoney();
    void aliPayMoney();
    void weixinEcho(const QVariant &object);
    QWidget *xuanView() const { return m_xuanView; }
    QWidget *zhifuView() const { return m_zhifuView; }
    platform::Label *zhifuLab() const { return m_zhifuLab; }
    QString orderid() const { return m_orderid; }
    OrderPayment *payment() const { return m_payment; }

    // The test download of `downloadUrlx`; nothing on the screen starts it.
    void down();
    // The height a text view `width` wide needs for `text` in the system font of `fontSize`;
    // the screen holds it but does not call it.
    static qreal heightForString(const QString &text, qreal fontSize, qreal width);
    void goBack();

    // Voice questions: the recording overlay over the page, and the hold-to-talk road from
    // the press on "按住说话" to the posted MP3.
    HoldToTalkRecorder *holdToTalk() const;
    platform::ImageView *luyinImg() const;
    platform::ImageView *luyin() const;
    platform::ImageView *luyinCancle() const;
    void luyinInit();
    void createYuyin();
    void spreakLuyin();
    void spreakCancle();
    void spreakSend();
    // The pan on the hold-to-talk button: the finger at `inView` in the screen's view.
    void handlePan(const QPoint &inView, bool ended);
    void recordingButtonAction();
    void addTime();
    // Encodes the cleaned recording to the MP3 file, as the recorder's worker does.
    bool abc();
    void sendSound();
    void pauseAction();

    // Table data source and delegate, shared by the three tables.
    int numberOfSectionsInTableView(platform::TableView *tableView) override;
    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;
    void scrollViewDidScroll(platform::ScrollView *scrollView) override;
    void scrollViewWillBeginDragging(platform::ScrollView *scrollView) override;

    // Rows measured so far (the height cache of the two paged tables).
    int measuredRows() const { return int(m_heights[0].size() + m_heights[1].size()); }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void touchesBegan(QMouseEvent *event) override;

private:
    // The list benchmark hands the question list a first page as a reply would.
    friend class LiveQuestionsBench;

    enum class List { Questions, GuestReplies };
    void loadList(List list, const PagedList::Ticket &ticket);
    void finishList(List list, const PagedList::Ticket &ticket, const QVariant &result,
                    bool success);
    void liveArrived(const QVariantMap &details);
    void layoutViews();
    void placeBars();
    void setBarShown(bool shown);
    QWidget *makeHead(bool questionsPage);
    platform::TableView *makeTable(QWidget *parent);
    qreal rowHeight(List list, int row);
    void sendTip(bool chat);
    void fadeXuanView(bool show);
    void placeZhifu(qreal value, bool arriving);
    void dismissZhifu();
    // A guest is sent to sign-in (nothing when the screen has left its stack).
    void pushLogin();
    // After any question, text or spoken, was posted: the toast, the emptied box, and both
    // lists asked again from page 1.
    void questionSent();

    QPointer<JRPlayerView> m_player;
    QWidget *m_playerArea = nullptr;
    platform::Button *m_playBtn = nullptr;

    QString m_demand_id;
    QString m_anchorid;
    QString m_return_id;
    QString m_return_user_id;
    QVariantMap m_jianDic;
    QVariantList m_pastArray;
    PagedList m_questions;
    PagedList m_guestReplies;
    double m_scrollHeight = 0;
    qint64 m_jinge = 0;
    QString m_orderid;
    QString m_downloadUrlx;
    // The details are asked and not answered yet.
    bool m_liveLoading = false;

    platform::ScrollView *m_footView = nullptr;
    platform::TableView *m_tabV2 = nullptr;
    platform::TableView *m_tabV = nullptr;
    platform::TableView *m_JBTable = nullptr;
    QWidget *m_foot = nullptr;
    QWidget *m_foot2 = nullptr;
    QWidget *m_jbHead = nullptr;
    QPointer<QWidget> m_pastPlayView;
    platform::Label *m_huaLine = nullptr;
    platform::Label *m_huaLine2 = nullptr;
    platform::Label *m_VshangLab = nullptr;
    platform::Label *m_V2shangLab = nullptr;
    platform::Label *m_V1shangLab = nullptr;
    MJDIYBackFooter *m_questionFooter = nullptr;
    MJDIYBackFooter *m_guestFooter = nullptr;
    // The tip panel, made by the tipping screen part; brought forward in landscape.
    QPointer<QWidget> m_xuanView;
    QPointer<platform::Animation> m_xuanAnimation;
    // The payment sheet inside the popup that covers the screen while it is presented.
    QPointer<QWidget> m_zhifuView;
    platform::Label *m_zhifuLab = nullptr;
    platform::PopupPresenter *m_zhifuPresenter = nullptr;
    OrderPayment *m_payment = nullptr;

    QuestionCommentBar *m_bar = nullptr;
    bool m_barShown = false;
    // Row heights by row object, per paged list; a new first page forgets its list's.
    QHash<const QVariantMap *, qreal> m_heights[2];

    // Voice questions.
    void voiceProcessed(bool written, bool encoded);
    void voiceSent();
    void stopRecordingUnsent();
    void hideLuyin();
    // The recorder and its overlay, made first thing by setviews().
    HoldToTalkOverlay *m_holdToTalk = nullptr;
    // The stopped recording is to be posted once its MP3 is ready.
    bool m_voiceSendWanted = false;
    // The last recording's MP3 is complete and has not been posted.
    bool m_voiceReady = false;
};
