/*
 * Keeps a paged strip and a page control in step. resume() rebuilds both from the items. After
 * that a swipe arrives in scrollViewDidScroll(), which sets the dot and loads nearby pictures,
 * while a tap on the control arrives in valueChange(), which scrolls the strip. m_items, m_pages
 * and m_requested share one index, which is also the number a tapped page hands to selectModel().
 */
#include "BannerView.h"

#include "ADDelegate.h"
#include "common/QDVText.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <QLoggingCategory>
#include <QtMath>

using platform::Screen;

namespace {
Q_LOGGING_CATEGORY(lcBanner, "velmora.banner", QtInfoMsg)
} // namespace

BannerView::BannerView(const QRect &frame, QWidget *parent)
    : BannerView(
        frame,
        Look {200, QRect(240, 175, 80, 20), QStringLiteral("image"), QStringLiteral("banner")},
        parent)
{ }

BannerView::BannerView(const QRect &frame, const Look &look, QWidget *parent)
    : platform::View(frame, parent)
    , m_look(look)
{
    setObjectName("banner");
}

// The portrait screen's width, not the banner's own. Layout, scrolling and page detection all use
// it and must go on agreeing.
qreal BannerView::pageWidth() const
{
    return Screen::portraitSize().width();
}

platform::ImageView *BannerView::pageView(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

void BannerView::resume(const QVariantList &items)
{
    m_items = items;
    // The strip and the control of the last call go at once (their pages with them), so
    // a banner shown again and again holds exactly one of each.
    delete m_adScrollView;
    delete m_pageControl;
    // These pointers died with the strip, so they are dropped before new pages are added.
    m_pages.clear();
    m_requested.clear();

    const qreal w = pageWidth();
    const int h = qRound(Screen::w(m_look.pageHeight));
    const int n = int(items.size());
    m_adScrollView = new platform::ScrollView(this);
    m_adScrollView->setObjectName("adScrollView");
    m_adScrollView->setGeometry(rect());
    m_adScrollView->setBackgroundColor(Qt::black);
    m_adScrollView->setDelegate(this);
    m_adScrollView->setShowsHorizontalScrollIndicator(false);
    m_adScrollView->setShowsVerticalScrollIndicator(false);
    m_adScrollView->setPagingEnabled(true);
    m_adScrollView->setContentSize(QSizeF(n * w, h));

    m_pageControl = new platform::PageControl(
        Screen::rect(m_look.pageControlFrame.x(), m_look.pageControlFrame.y(),
                     m_look.pageControlFrame.width(), m_look.pageControlFrame.height()),
        nullptr);

    const QImage placeholder = platform::imageNamed(m_look.placeholder);
    m_pages.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto *page = new platform::ImageView(placeholder, m_adScrollView->contentView());
        page->setObjectName(QStringLiteral("page%1").arg(i));
        // Each width is the difference of two rounded edges, so neighbours meet without a gap or
        // overlap. With w = 320.5 the edges are 0, 321 and 641, and the widths 321 and 320.
        page->setGeometry(qRound(i * w), 0, qRound((i + 1) * w) - qRound(i * w), h);
        page->setContentMode(platform::ContentMode::ScaleToFill);
        platform::ViewHelpers::setTag(page, i);
        page->setTapHandler([this, i] { selectModel(i); });
        m_pages.append(page);
    }
    // Must have one flag per page before loadNear() below indexes it.
    m_requested.fill(false, n);

    m_pageControl->setNumberOfPages(n);
    m_pageControl->setCurrentPage(0);
    connect(m_pageControl, &platform::PageControl::valueChanged, this, &BannerView::valueChange);

    m_adScrollView->show();
    // The control was made without a parent; joining the banner leaves it hidden until show(), and
    // raise() keeps it above the strip.
    m_pageControl->setParent(this);
    m_pageControl->show();
    m_pageControl->raise();
    loadNear(0);
}

void BannerView::loadNear(int page)
{
    // Page 0 of five loads 0 and 1, page 2 loads 1 to 3. With no pages the upper bound is -1 and
    // the loop does not run.
    for (int i = qMax(0, page - 1); i <= qMin(int(m_pages.size()) - 1, page + 1); ++i) {
        if (m_requested.at(i))
            continue;
        // Set before the load and not reset on failure, so a picture is asked for at most once per
        // resume().
        m_requested[i] = true;
        const QString url = QDV::textValue(m_items.at(i).toMap().value(m_look.imageKey));
        ImageLoader::setImage(m_pages.at(i), url, platform::imageNamed(m_look.placeholder));
    }
}

void BannerView::selectModel(int tag)
{
    qCInfo(lcBanner, "tap %ld", long(tag));
    if (tag < 0 || tag >= m_items.size())
        return;
    // The delegate is a raw pointer that is not owned, so whoever set it must clear it before it
    // dies.
    if (m_delegate)
        m_delegate->goBeat(m_items.at(tag).toMap());
}

void BannerView::valueChange()
{
    if (!m_adScrollView || !m_pageControl)
        return;
    const int p = m_pageControl->currentPage();
    const qreal w = pageWidth();
    m_adScrollView->scrollRectToVisible(QRectF(p * w, 0, w, Screen::w(180)), true);
}

void BannerView::scrollViewDidScroll(platform::ScrollView *scrollView)
{
    if (scrollView != m_adScrollView || !m_pageControl)
        return;
    // Adding half a page before rounding down switches the dot at the midpoint: with w = 320, an
    // offset of 159 gives page 0, 160 gives 1 and -200 gives -1.
    const qreal w = pageWidth();
    if (w <= 0)
        return;
    // The control clamps, so a strip pulled past either end keeps a dot lit.
    const int page = int(std::floor((scrollView->contentOffset().x() + w * 0.5) / w));
    m_pageControl->setCurrentPage(page);
    // Read back from the control because `page` itself may lie outside the list.
    loadNear(m_pageControl->currentPage());
}
