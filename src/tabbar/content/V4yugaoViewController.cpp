/*
 * Builds a programme preview page in one go when its view loads; afterwards the handlers here only
 * show or hide the card or move to another page. viewDidLoad() runs setviews(), which lays
 * everything out in coordinates of a 320-wide design that Screen scales, then calls
 * createFootView() and createBaogao(). Those two hang their parts on view() itself, so the bar and
 * the card lie over the scroll view instead of inside it. The countdown is the one part not made
 * here: it is the shared instance, taken over and set up afresh by setviews().
 */
#include "V4yugaoViewController.h"

#include "common/Extension.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/widgets/CZCountDownView.h"
#include "platform/widgets/GifView.h"
#include "tabbar/community/V4CommentViewController.h"

#include <QFile>
#include <QLoggingCategory>

using platform::Screen;

namespace {

// The info threshold lets the qCInfo line of the countdown through by default; debug lines in this
// category would stay off until enabled.
Q_LOGGING_CATEGORY(lcPreview, "velmora.preview", QtInfoMsg)

platform::Label *label(QWidget *parent, const QRect &frame, const QString &text, qreal fontSize,
                       const QColor &colour, bool bold = false)
{
    // From here on the local name hides the function's own. The parent owns the new label, which
    // is why createFootView() and createBaogao() can name theirs and drop the pointer.
    auto *label = new platform::Label(frame, parent);
    label->setText(text);
    label->setFontSize(fontSize, bold);
    label->setTextColor(colour);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

platform::Button *pillButton(QWidget *parent, const QRect &frame, const QString &title)
{
    auto *button = new platform::Button(frame, parent);
    button->setTitle(title);
    button->setBackgroundImage(platform::imageNamed("V4bao"));
    button->setTitleColor(Qt::black);
    button->setTitleFont(platform::ViewHelpers::systemFont(14));
    return button;
}

QByteArray naoGif()
{
    // A resource that cannot be opened gives an empty array instead of an error, and the GifView
    // is created either way.
    QFile file(QStringLiteral(":/images/nao.gif"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

V4yugaoViewController::V4yugaoViewController(QObject *parent)
    : platform::ViewController(parent)
{ }

QString V4yugaoViewController::sampleName()
{
    return QStringLiteral("林晓雨");
}

QString V4yugaoViewController::sampleParagraph()
{
    return QStringLiteral("去年冬天，小城一位退休厨师在菜市场门口摆摊教人做家常菜，每天只收一元钱。"
                          "他说钱不重要，重要的是有人愿意好好吃饭。如今，他的课堂已经搬进了社区"
                          "活动中心，周末总是座无虚席。");
}

CZCountDownView *V4yugaoViewController::countDown() const
{
    // There is no member for it: this hands out the same shared object that setviews() places on
    // the page.
    return CZCountDownView::shareCountDown();
}

void V4yugaoViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    view()->setObjectName("V4yugaoView");
    setviews();
}

void V4yugaoViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    // The navigation controller is used unchecked here and in the handlers below, so the page has
    // to be shown inside one.
    navigationController()->setNavigationBarHidden(true, animated);
}

void V4yugaoViewController::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    // Undoes viewWillAppear(), so that the bar is back for whichever page comes next, be it the
    // comment page or the one returned to.
    navigationController()->setNavigationBarHidden(false, animated);
}

void V4yugaoViewController::setviews()
{
    // Creation order is stacking order among siblings: the animation, the countdown and the back
    // button are made after the cover and therefore lie on top of it.
    QWidget *v = view();
    platform::ViewHelpers::setBackgroundColor(v, Qt::white);
    auto *strip = new platform::Label(Screen::rect(0, 0, 320, 20), v);
    strip->setObjectName("statusStrip");
    strip->setBackgroundColor(Qt::black);

    // No content size: the page does not scroll.
    m_scroll = new platform::ScrollView(v);
    m_scroll->setObjectName("scrollView");
    // The top 20 design points belong to the black strip, so the scroll view starts below it and
    // is shorter by the same amount. The bottom bar is not subtracted; it covers the lower end.
    m_scroll->setGeometry(0, qRound(Screen::w(20)), Screen::rect(0, 0, 320, 0).width(),
                          v->height() - qRound(Screen::w(20)));
    m_scroll->setContentSize(QSizeF(0, 0));
    QWidget *page = m_scroll->contentView();

    m_topImg = new platform::ImageView(platform::imageNamed("abc.png"), page);
    m_topImg->setObjectName("topImg");
    // Has to come before the shade is made, since the shade copies its size from m_topImg->rect().
    m_topImg->setGeometry(Screen::rect(0, 0, 320, 142));
    m_topImg->setClipsToBounds(true);
    // Black at a fifth of full strength, painted as its colour; a label takes no touches.
    m_shade = new platform::Label(m_topImg->rect(), m_topImg);
    m_shade->setObjectName("shade");
    // The alpha works out as 0.2 * 255 = 51.
    m_shade->setBackgroundColor(QColor(0, 0, 0, qRound(0.2 * 255)));

    m_gif = new GifView(Screen::rect(125, 25, 60, 48), naoGif(), page);
    m_gif->setAttribute(Qt::WA_TransparentForMouseEvents);

    CZCountDownView *count = CZCountDownView::shareCountDown();
    count->setParent(page);
    count->setGeometry(Screen::rect(70, 85, 180, 15));
    // It lies over the cover, which takes no touches either.
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    // 10000 seconds are 2 h 46 min 40 s. Loading the page again sets the shared countdown back to
    // this value.
    count->setTimestamp(countdownSeconds);
    // The block captures nothing, so it stays valid even if the shared countdown outlives this
    // controller.
    count->setTimerStopBlock([] { qCInfo(lcPreview, "时间停止"); });
    // Needed because QWidget::setParent() hides the widget it moves.
    count->show();

    m_back = new platform::Button(Screen::rect(10, 10, 22, 22), page);
    m_back->setObjectName("backBtn");
    m_back->setBackgroundImage(platform::imageNamed("V4back.png"));
    // Passing this as the context ends the connection when the controller is destroyed, so the
    // lambda cannot run on a dead object. The other buttons are connected likewise.
    connect(m_back, &platform::Button::clicked, this, [this] { goBack(); });

    m_headImg = new platform::ImageView(platform::imageNamed("vy_defaultx"), page);
    m_headImg->setObjectName("headImg");
    m_headImg->setGeometry(Screen::rect(127, 156, 56, 56));
    // Half of the 56-point side, which turns the square picture into a circle; the clipping cuts
    // the corners off.
    m_headImg->setCornerRadius(Screen::w(28));
    m_headImg->setClipsToBounds(true);

    m_nameLab
        = label(page, Screen::rect(0, 222, 320, 15), sampleName(), 16, Extension::hex("#333333"));
    m_nameLab->setObjectName("NameLab");
    m_biaoLab = label(page, Screen::rect(0, 242, 320, 10), QStringLiteral("化妆大咖"), 12,
                      Extension::hex("#999999"));
    m_biaoLab->setObjectName("BiaoLab");
    m_titleLab = label(page, Screen::rect(0, 267, 320, 15), QStringLiteral("我是吃货"), 16,
                       Extension::hex("#333333"));
    m_titleLab->setObjectName("titleLab");

    const qreal k = Screen::designScale();
    // Measured before anything below is placed, because the buttons and the sheep move down by
    // this height. The text must be the same one that is set on m_content.
    m_contentHeight = TextViewHeight::spacedHeight(sampleParagraph(), Screen::w(250), 8, 16);
    const qreal h = m_contentHeight;
    m_content = new SpacedTextLabel(page);
    m_content->setObjectName("content");
    // Screen::rect() would scale all four numbers, but h was measured at the already scaled width
    // and must not be scaled again, so the frame is worked out by hand.
    m_content->setGeometry(QRect(qRound(35 * k), qRound(287 * k), qRound(250 * k), qRound(h)));
    m_content->setFontSize(14);
    m_content->setTextColor(Extension::hex("#999999"));
    m_content->setLineSpacing(Screen::w(8));
    m_content->setText(sampleParagraph());

    // Places a frame under the description: y is the design position for a text of no height, and
    // h is added unscaled. With k = 1 and h = 100, below(52, 297, 76, 31) gives top 397, which is
    // 10 under the text's end at 287 + 100.
    auto below = [k, h](qreal x, qreal y, qreal width, qreal height) {
        return QRect(qRound(x * k), qRound(y * k + h), qRound(width * k), qRound(height * k));
    };
    m_baominBtn = pillButton(page, below(52, 297, 76, 31), QStringLiteral("我要报名"));
    m_baominBtn->setObjectName("baominBtn");
    connect(m_baominBtn, &platform::Button::clicked, this, [this] { goBaomin(); });
    m_messageBtn = pillButton(page, below(190, 297, 76, 31), QStringLiteral("我要留言"));
    m_messageBtn->setObjectName("messageBtn");
    connect(m_messageBtn, &platform::Button::clicked, this, [this] { goLiu(); });
    m_sheep = new platform::ImageView(platform::imageNamed("V4sheep"), page);
    m_sheep->setObjectName("sheep");
    // Starts at x = 266, just where the message button ends (190 + 76).
    m_sheep->setGeometry(below(266, 307, 30, 24));

    createFootView();
    createBaogao();
}

void V4yugaoViewController::createFootView()
{
    m_footView = new platform::View(view());
    m_footView->setObjectName("footView");
    m_footView->setBackgroundColor(Qt::black);
    // Anchored to the bottom edge of the screen: at scale 1 on a screen 480 high, the bar runs
    // from 438 down.
    m_footView->setGeometry(0, Screen::bounds().height() - qRound(Screen::w(42)),
                            Screen::rect(0, 0, 320, 0).width(), qRound(Screen::w(42)));
    QWidget *bar = m_footView;
    label(bar, Screen::rect(20, 5, 50, 10), QStringLiteral("明天"), 12, Extension::hex("#999999"))
        ->setObjectName("dayCaption");
    label(bar, Screen::rect(20, 20, 50, 20), QStringLiteral("17:00"), 16, Qt::white)
        ->setObjectName("startTime");
    label(bar, Screen::rect(70, 5, 60, 10), QStringLiteral("报名人数"), 12,
          Extension::hex("#999999"))
        ->setObjectName("signUpCaption");
    label(bar, Screen::rect(70, 20, 60, 20), QStringLiteral("32"), 16, Qt::white)
        ->setObjectName("signUpCount");
    auto *divider = new platform::View(Screen::rect(159, 10, 2, 20), bar);
    divider->setObjectName("divider");
    divider->setBackgroundColor(Extension::hex("#999999"));
    label(bar, Screen::rect(160, 10, 160, 15), QStringLiteral("6条留言"), 16, Qt::white)
        ->setObjectName("messages");
    auto *icon = new platform::ImageView(platform::imageNamed("bianqian"), bar);
    icon->setObjectName("icon");
    icon->setGeometry(Screen::rect(275, 5, 19, 26));
}

void V4yugaoViewController::createBaogao()
{
    m_baoming = new platform::ImageView(platform::imageNamed("V4success@2x.png"), view());
    m_baoming->setObjectName("baoming");
    const QSize size = Screen::rect(0, 0, 190, 200).size();
    const QRect screen = Screen::bounds();
    // Centres the card on the screen. At scale 1 on a 320 by 480 screen, the 190 by 200 card lands
    // at x = 160 - 95 = 65, y = 240 - 100 = 140.
    m_baoming->setGeometry(QRect(
        QPoint(screen.width() / 2 - size.width() / 2, screen.height() / 2 - size.height() / 2),
        size));
    // The card takes the touches on its area: a tap there reaches nothing behind it.
    platform::ViewHelpers::setUserInteractionEnabled(m_baoming, true);
    m_baoming->setTapHandler([] {});
    label(m_baoming, Screen::rect(0, 35, 185, 15), QStringLiteral("节目将会"), 16, Qt::white, true)
        ->setObjectName("line1");
    label(m_baoming, Screen::rect(0, 55, 185, 15), QStringLiteral("在今天20:30开始"), 16, Qt::white,
          true)
        ->setObjectName("line2");
    label(m_baoming, Screen::rect(0, 80, 185, 15), QStringLiteral("赶紧邀请小伙伴一起参与吧"), 14,
          Qt::white)
        ->setObjectName("line3");
    auto *close = new platform::Button(Screen::rect(160, 15, 18, 18), m_baoming);
    close->setObjectName("closeBtn");
    close->setBackgroundImage(platform::imageNamed("V4closeX"));
    connect(close, &platform::Button::clicked, this, [this] { closeV(); });
    // An explicitly hidden child stays hidden when its parent is shown, so the card waits here
    // until goBaomin().
    m_baoming->hide();
}

void V4yugaoViewController::goBaomin()
{
    m_baoming->show();
    // Brings the card above its siblings in view(), the scroll view and the bottom bar among them.
    m_baoming->raise();
}

void V4yugaoViewController::closeV()
{
    // Only hides the card; the same one is shown again at the next sign-up tap.
    m_baoming->hide();
}

void V4yugaoViewController::goLiu()
{
    navigationController()->pushViewController(new V4CommentViewController, true);
}

void V4yugaoViewController::goBack()
{
    navigationController()->popViewController(true);
}
