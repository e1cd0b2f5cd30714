/*
 * Builds the checkout out of a record that must be set before the view loads: setviews() copies it
 * once into labels, the amount and the activity id, so a later setResultDic() changes none of
 * them. Both pay buttons end in pay(), which checks the phone text, fills an OrderPayment::Request
 * from the stored amount and id and hands it to m_payment. What comes back is shown through the
 * notices tied to m_payment in the constructor, or through weixinEcho().
 */
#include "V3OrderViewController.h"

#include "PaymentNotices.h"
#include "app/KWshare.h"
#include "common/QDVText.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/screenkit/StretchImageView.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "tabbar/wallet/payment/OrderPayment.h"
#include "usercentre/CentreNavBar.h"

#include <QColor>
#include <QLineEdit>
#include <QPalette>

using platform::Screen;

namespace {

// Compared with the raw text, where spaces and prefixes count too: "123 4567 8901" has 13
// characters and is refused.
constexpr int kPhoneLength = 11;

// The frame must already be scaled: callers pass the result of Screen::rect, while fontSize is the
// plain design number.
platform::Label *label(QWidget *parent, const QRect &frame, const QString &text, qreal fontSize,
                       const char *color,
                       Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *label = new platform::Label(frame, parent);
    label->setText(text);
    label->setFontSize(fontSize);
    label->setTextColor(QColor(color));
    label->setAlignment(alignment);
    return label;
}

// Returned so that the caller can name it. Qt stacks later siblings on top, so a band has to be
// created before the labels that stand on it.
platform::View *band(QWidget *parent, const QRect &frame, const QColor &color)
{
    auto *view = new platform::View(parent);
    view->setGeometry(frame);
    view->setBackgroundColor(color);
    return view;
}

} // namespace

V3OrderViewController::V3OrderViewController(QObject *parent)
    : RootViewController(parent)
    , m_payment(new OrderPayment(this))
{
    setHidesTabBar(true);
    // Done before any button exists, so the notices are in place for the first payment.
    showPaymentNotices(m_payment, this);
}

V3OrderViewController::~V3OrderViewController() = default;

void V3OrderViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3OrderViewControllerView");
    setNav();
    platform::ViewHelpers::setBackgroundColor(view(), QColor::fromRgbF(0.87f, 0.87f, 0.87f));
    setviews();
}

void V3OrderViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("订单结算"), QColor("#333333"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });
    // The "more" button is drawn but offers nothing yet.
    CentreNavBar::setMoreButton(this, 6, 13, 7, 0);
}

// Does nothing while no navigation controller holds the screen.
void V3OrderViewController::goBack()
{
    if (platform::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

// Places everything by absolute frames in a design 320 units wide. It must run once only: a second
// call would lay a new set of widgets over the first and point the members at the new ones.
void V3OrderViewController::setviews()
{
    QWidget *root = view();
    // Read as a whole number, so the text "12.9" becomes 12; pay() sends this value as
    // request.yuan.
    m_jinge = QDV::integerValue(m_resultDic.value(QStringLiteral("cost")));
    m_activityId = m_resultDic.value(QStringLiteral("id")).toString();

    // The payer's phone number.
    band(root, Screen::rect(0, 0, 320, 110), Qt::white)->setObjectName("contactView");
    label(root, Screen::rect(10, 20, 300, 15), QStringLiteral("留下您的联系方式："), 16, "#333333");
    const QImage frame = platform::imageNamed("V3yuanjiao");
    auto *fieldBack = new StretchImageView(root);
    fieldBack->setObjectName("phoneBack");
    fieldBack->setGeometry(Screen::rect(10, 45, 300, 38));
    const QSizeF frameSize = platform::ImageView::pointSize(frame);
    // Both numbers come from the image's size in points, cut to whole numbers: a 25 × 25 image
    // gives 17 (from 17.5) and 20.
    fieldBack->setImage(frame, int(frameSize.width() * 0.7), int(frameSize.height() * 0.8));
    m_phone = new QLineEdit(root);
    m_phone->setObjectName("phone");
    // Lies 15 units inside each end of the frame image (25 to 295 within 10 to 310). The field
    // drops its own frame and background so that the image below shows through.
    m_phone->setGeometry(Screen::rect(25, 45, 270, 38));
    m_phone->setFrame(false);
    m_phone->setFont(platform::ViewHelpers::systemFont(14));
    m_phone->setPlaceholderText(QStringLiteral("请输入您的手机号"));
    m_phone->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    QPalette palette = m_phone->palette();
    palette.setColor(QPalette::Text, QColor("#666666"));
    palette.setColor(QPalette::Highlight, QColor("#666666"));
    m_phone->setPalette(palette);

    label(root, Screen::rect(0, 110, 320, 50), QStringLiteral("订单详情"), 18, "#333333",
          Qt::AlignCenter);

    // The activity's summary.
    band(root, Screen::rect(0, 160, 320, 200), QColor("#f2f2f2"))->setObjectName("summaryView");
    label(root, Screen::rect(0, 175, 320, 15),
          m_resultDic.value(QStringLiteral("title")).toString(), 16, "#666666", Qt::AlignCenter)
        ->setObjectName("titleLab");
    label(root, Screen::rect(0, 195, 320, 10), QStringLiteral("--if i were a boy--"), 12, "#999999",
          Qt::AlignCenter);
    // One arg() call fills both places in a single pass, so a "%2" inside the start time is left
    // as it is. With neither key in the record the row shows just "-".
    const QString when = QStringLiteral("%1-%2").arg(
        m_resultDic.value(QStringLiteral("book_start_time")).toString(),
        m_resultDic.value(QStringLiteral("book_end_time")).toString());
    // One entry for each row: y and captionWidth are design units, and name becomes the object
    // name of the value label, not of the caption.
    const struct
    {
        int y;
        int captionWidth;
        QString caption;
        QString value;
        const char *name;
    } rows[] = {
        {215, 100, QStringLiteral("可预定时间："), when, "timeLab"},
        {245, 80, QStringLiteral("活动地点："),
         m_resultDic.value(QStringLiteral("address")).toString(), "addressLab"},
        {275, 80, QStringLiteral("人数限制："),
         QStringLiteral("%1人").arg(m_resultDic.value(QStringLiteral("narrow_num")).toString()),
         "numberLab"},
    };
    for (const auto &row : rows) {
        label(root, Screen::rect(10, row.y, row.captionWidth, 10), row.caption, 14, "#666666");
        label(root, Screen::rect(100, row.y, 200, 10), row.value, 14, "#666666")
            ->setObjectName(row.name);
    }

    // Those who booked already.
    m_heads = new platform::ScrollView(root);
    m_heads->setObjectName("headScroll");
    m_heads->setGeometry(Screen::rect(0, 295, 320, 40));
    m_heads->setShowsHorizontalScrollIndicator(false);
    m_heads->setShowsVerticalScrollIndicator(false);
    m_heads->setContentSize(QSizeF(Screen::w(380), Screen::w(40)));
    // Needs m_heads to exist, since the heads become children of its content view.
    addHeads();

    // The two ways to pay.
    band(root, Screen::rect(0, 350, 320, 300), Qt::white)->setObjectName("payView");
    label(root, Screen::rect(10, 360, 300, 15), QStringLiteral("选择支付方式"), 18, "#333333");
    // The inset of 260 in a button 300 wide leaves 40 for the image. The title is a separate label
    // inside the button, starting at 50, clear of the image.
    const auto payButton
        = [root](int y, const char *image, const QString &title, qreal titleWidth) {
              auto *button = new platform::Button(Screen::rect(10, y, 300, 40), root);
              button->setImage(platform::imageNamed(QString::fromLatin1(image)));
              button->setImageEdgeInsets(0, 0, 0, Screen::w(260));
              label(button, Screen::rect(50, 0, titleWidth, 40), title, 14, "#666666");
              return button;
          };
    m_aliPay = payButton(385, "V3apliy", QStringLiteral("支付宝支付"), 100);
    m_aliPay->setObjectName("aliPayBtn");
    // With this controller as the context object, Qt drops the connection when the controller is
    // destroyed, so the lambda cannot run on a dead pointer.
    connect(m_aliPay, &platform::Button::clicked, this, [this] { aliPayMoney(); });
    m_weixin = payButton(440, "V3wechat", QStringLiteral("微信支付"), 200);
    m_weixin->setObjectName("weixinBtn");
    connect(m_weixin, &platform::Button::clicked, this, [this] { weixinMoney(); });
    // Asked once: the chat platform's application appearing later does not show the button.
    m_weixin->setHidden(!KWshare::share().isWxInstall());
}

void V3OrderViewController::addHeads()
{
    const QVariant people = m_resultDic.value(QStringLiteral("activity_user_info"));
    // Anything but a list (the empty text included) means nobody has booked.
    if (people.metaType().id() != QMetaType::QVariantList)
        return;
    const QVariantList list = people.toList();
    const QImage placeholder = platform::imageNamed("V3head2");
    for (qsizetype i = 0; i < list.size(); ++i) {
        // A skipped row still uses up its index, for the place as well as the name: with maps at 0
        // and 2 only, "head0" stands at x 10 and "head2" at x 100.
        if (list.at(i).metaType().id() != QMetaType::QVariantMap)
            continue;
        auto *head = new platform::ImageView(m_heads->contentView());
        head->setObjectName(QStringLiteral("head%1").arg(i));
        head->setGeometry(Screen::rect(10 + 45 * qreal(i), 0, 40, 40));
        // Half of the 40-unit side, which makes the picture a circle; clipping is what cuts the
        // image to that shape.
        head->setCornerRadius(Screen::w(20));
        head->setClipsToBounds(true);
        ImageLoader::setImage(
            head, list.at(i).toMap().value(QStringLiteral("headportrait")).toString(), placeholder);
        // Qt leaves a child hidden when it is added to a parent that is already visible, so each
        // head is shown explicitly.
        head->show();
    }
}

// A touch that reaches the screen itself ends typing in the phone field.
void V3OrderViewController::touchesBegan(QMouseEvent *event)
{
    RootViewController::touchesBegan(event);
    platform::Keyboard::resignFirstResponder(m_phone);
}

void V3OrderViewController::weixinMoney()
{
    pay(true);
}

void V3OrderViewController::aliPayMoney()
{
    pay(false);
}

// Shared end of both buttons: true selects Way::Chat (weixinMoney), false Way::Platform
// (aliPayMoney).
void V3OrderViewController::pay(bool chat)
{
    // The field is missing before the view has loaded or after it was deleted; the text then
    // counts as empty and fails the length rule below.
    const QString telphone = m_phone ? m_phone->text() : QString();
    // Only the length is the rule: the number is the payer's to get right.
    if (telphone.size() != kPhoneLength) {
        Toast::showTitle(QStringLiteral("2"), QStringLiteral("请输入正确手机号"), view(), 2);
        return;
    }
    OrderPayment::Request request;
    request.yuan = m_jinge;
    request.typeStyle = QStringLiteral("activity");
    request.activityId = m_activityId;
    request.telphone = telphone;
    m_payment->pay(chat ? OrderPayment::Way::Chat : OrderPayment::Way::Platform, request);
}

void V3OrderViewController::weixinEcho(const QVariant &object)
{
    const QString result = object.toString();
    // The type is tested as well as the text, because toString() turns the number 1 into "1" too:
    // the text "1" returns silently, while the number 1 or an invalid value gets the failure
    // toast.
    if (object.metaType().id() == QMetaType::QString
        && (result == QLatin1String("1") || result == QLatin1String("2")))
        return;
    Toast::showTitle(QStringLiteral("2"), QStringLiteral("支付失败"), view(), 2);
}
