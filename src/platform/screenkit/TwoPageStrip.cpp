/*
 * Keeps two captions, an underline and a sideways pager in step. A tap only moves the pager; the
 * colours and the line change when the scroll delegate reports the movement back through
 * didScroll, so a tap and a swipe end in the same marking step. The strip must be made first, then
 * given its pages, then laid out, and laid out again when the page height changes. The widgets are
 * held by guarded pointers, which turn null when a widget is destroyed.
 */
#include "TwoPageStrip.h"

#include "common/Extension.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

using platform::Screen;

namespace {

QRect designRect(const QRectF &frame)
{
    return Screen::rect(frame.x(), frame.y(), frame.width(), frame.height());
}

// A page is as wide as the 320-point design, that is the screen.
constexpr qreal kPageWidth = 320;

} // namespace

TwoPageStrip::Look TwoPageStrip::Look::standard(const QString &firstTitle,
                                                const QString &secondTitle)
{
    Look look;
    look.firstTitle = firstTitle;
    look.secondTitle = secondTitle;
    look.bandColor = Extension::hex("#f2f2f2");
    look.chosenColor = Extension::hex("#f25771");
    look.otherColor = Extension::hex("#333333");
    return look;
}

// Reads the font size from the stored look, so make has to store it before calling this.
platform::Label *TwoPageStrip::caption(QWidget *parent, const QString &text, const QRectF &frame,
                                       int tag, const QColor &colour, const char *name)
{
    auto *label = new platform::Label(designRect(frame), parent);
    label->setObjectName(QLatin1String(name));
    label->setText(text);
    label->setFontSize(m_look.fontSize);
    label->setAlignment(Qt::AlignCenter);
    label->setTextColor(colour);
    platform::ViewHelpers::setTag(label, tag);
    platform::ViewHelpers::setUserInteractionEnabled(label, true);
    // The handler holds a bare pointer to the strip, which is no QObject: the strip must stay
    // alive at the same address for as long as the caption can be tapped.
    new platform::TapGestureRecognizer(label, [this, tag] { goMove(tag); });
    return label;
}

void TwoPageStrip::make(QWidget *parent, const Look &look, platform::ScrollViewDelegate *delegate)
{
    m_look = look;
    const qreal half = kPageWidth / 2;
    // Made before the captions because later siblings stack above earlier ones in Qt; otherwise
    // the band would cover them.
    auto *band = new platform::Label(designRect({0, 0, kPageWidth, look.height}), parent);
    band->setObjectName("captionStrip");
    band->setBackgroundColor(look.bandColor);
    m_first = caption(parent, look.firstTitle, {0, 0, half, look.height}, look.firstTag,
                      look.chosenColor, "activities");
    m_second = caption(parent, look.secondTitle, {half, 0, half, look.height}, look.secondTag,
                       look.otherColor, "push");
    m_underline.make(parent, designRect(look.firstLine));

    m_pager = new platform::ScrollView(parent);
    m_pager->setObjectName("footView");
    m_pager->setPagingEnabled(true);
    m_pager->setShowsHorizontalScrollIndicator(false);
    m_pager->setShowsVerticalScrollIndicator(false);
    m_pager->setBackgroundColor(Qt::transparent);
    // Without a delegate that forwards to didScroll, the pages still move but the captions and the
    // line stay as they are.
    m_pager->setDelegate(delegate);
}

platform::Label *TwoPageStrip::first() const
{
    return m_first;
}

platform::Label *TwoPageStrip::second() const
{
    return m_second;
}

platform::ScrollView *TwoPageStrip::pager() const
{
    return m_pager;
}

QWidget *TwoPageStrip::pages() const
{
    return m_pager ? m_pager->contentView() : nullptr;
}

// Only remembers the pages. The caller puts them into the widget from pages(), and the next layout
// gives them their places.
void TwoPageStrip::setPages(QWidget *first, QWidget *second)
{
    m_firstPage = first;
    m_secondPage = second;
}

void TwoPageStrip::layout(int pageHeight)
{
    if (!m_pager)
        return;
    const int width = qRound(Screen::w(kPageWidth));
    m_pager->setGeometry(0, qRound(Screen::w(m_look.height)), width, pageHeight);
    // The content height of 0 leaves the pager nothing to scroll vertically; only the sideways
    // extent of two pages counts.
    m_pager->setContentSize(QSizeF(Screen::w(2 * kPageWidth), 0));
    if (m_firstPage)
        m_firstPage->setGeometry(0, 0, width, pageHeight);
    if (m_secondPage)
        m_secondPage->setGeometry(width, 0, width, pageHeight);
}

// Does not mark the page itself. On the way back to the first page the marking comes from the
// offsets between 0 and one page width, as the final 0 is ignored by didScroll.
void TwoPageStrip::goMove(int tag)
{
    if (!m_pager)
        return;
    const qreal x = tag == m_look.firstTag ? 0 : Screen::w(kPageWidth);
    m_pager->setContentOffset(QPointF(x, 0), true);
}

void TwoPageStrip::didScroll(platform::ScrollView *scrollView)
{
    const qreal x = scrollView->contentOffset().x();
    if (x <= 0)
        return;
    // The second page is marked only at its full offset: with a page 320 wide, 319 still marks the
    // first and 320 the second.
    mark(x < Screen::w(kPageWidth));
}

void TwoPageStrip::mark(bool first)
{
    if (!m_first || !m_second)
        return;
    m_first->setTextColor(first ? m_look.chosenColor : m_look.otherColor);
    m_second->setTextColor(first ? m_look.otherColor : m_look.chosenColor);
    m_underline.slideTo(designRect(first ? m_look.firstLine : m_look.secondLine));
    // Runs on every marking, not just on a change, so a single scroll can call it many times with
    // the same value; the colours and the line are already set by then.
    if (onMark)
        onMark(first);
}
