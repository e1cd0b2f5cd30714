/*
 * Lays out one message row entirely by frame arithmetic in scaled design units. The constructor
 * creates the picture, the bubble and the label once; setDic then measures the text and places the
 * bubble, the label and the cell itself. rowHeight goes through the same currentSize as setDic, so
 * a height asked for before the cell exists agrees with the one the cell takes.
 */
#include "V5adviceTableViewCell.h"

#include "app/state/DefaultsKeys.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/screenkit/StretchImageView.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QFontMetrics>
#include <cmath>

using platform::Screen;

V5adviceTableViewCell::V5adviceTableViewCell(Style style, const QString &reuseIdentifier,
                                             QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setviews();
}

void V5adviceTableViewCell::setviews()
{
    setBackgroundColor(Qt::transparent);
    const int width = Screen::portraitSize().width();
    const int side = qRound(Screen::w(40));

    m_miHead = new platform::ImageView(this);
    m_miHead->setObjectName("miHead");
    m_miHead->setGeometry(width - qRound(Screen::w(10)) - side, 0, side, side);
    // Half of the 40-unit side, which turns the square picture into a circle.
    m_miHead->setCornerRadius(Screen::w(20));
    m_miHead->setClipsToBounds(true);
    // Touchable like the phone's, though a touch leads nowhere.
    m_miHead->setTapHandler([] {});
    ImageLoader::setImage(
        m_miHead, platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::myHead)),
        platform::imageNamed(QStringLiteral("vy_defaultx")));

    const QImage bubble = platform::imageNamed(QStringLiteral("V5right"));
    const QSizeF size = bubble.deviceIndependentSize();
    m_qipao = new StretchImageView(this);
    m_qipao->setObjectName("qipao");
    m_qipao->setImage(bubble, int(size.width() * 0.1), int(size.height() * 0.8));

    m_content = new platform::Label(this);
    m_content->setObjectName("content");
    m_content->setTextColor(Qt::white);
    m_content->setFontSize(14);
    m_content->setNumberOfLines(0);
}

QSize V5adviceTableViewCell::currentSize(const QString &text, qreal fontSize)
{
    const QFontMetrics metrics(platform::ViewHelpers::systemFont(fontSize));
    const QRect bounds(0, 0, qRound(Screen::w(200)), 999);
    // The rectangle Qt returns may be narrower than the wrap width, so a short text gets a narrow
    // bubble.
    const QRect used = metrics.boundingRect(bounds, Qt::TextWordWrap, text);
    return QSize(used.width(), used.height());
}

int V5adviceTableViewCell::rowHeight(const QString &text)
{
    return currentSize(text, 14).height() + qRound(Screen::w(30));
}

void V5adviceTableViewCell::setDic(const QVariantMap &dic)
{
    const QString text = dic.value(QStringLiteral("content")).toString();
    m_content->setText(text);
    // The size 14 must match the label's font here and in rowHeight, or the text no longer fits
    // its bubble.
    const QSize size = currentSize(text, 14);
    const int w = size.width();
    const int h = size.height();
    // The width cancels out of the right edge: 235 - w + w + 25 = 260 units, so longer texts grow
    // to the left.
    const QRect bubble(qRound(Screen::w(235)) - w, qRound(Screen::w(5)), w + qRound(Screen::w(25)),
                       h + qRound(Screen::w(20)));
    m_qipao->setGeometry(bubble);
    const int inset = qRound(Screen::w(10));
    m_content->setGeometry(bubble.adjusted(inset, 0, -inset, 0));
    setGeometry(0, 0, Screen::portraitSize().width(), h + qRound(Screen::w(30)));
}
