#pragma once

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <QList>
#include <QPointer>
#include <QVariantList>

class ADDelegate;

namespace platform {
class ImageView;
class PageControl;
class ScrollView;
} // namespace platform

// A carousel of pictures: one page per item on a paged strip, a page control in the lower
// right corner, a tap on a page told to the delegate with that page's item. It moves only
// when swiped or when its page control is tapped.
class BannerView
    : public platform::View
    , public platform::ScrollViewDelegate
{
    Q_OBJECT
public:
    explicit BannerView(const QRect &frame, QWidget *parent = nullptr);

    void setDelegate(ADDelegate *delegate) { m_delegate = delegate; }
    ADDelegate *delegate() const { return m_delegate; }

    QVariantList imgs() const { return m_items; }
    // Replaces every page by one page per item; the first page shows.
    void resume(const QVariantList &items);

    // A tap on the page with this tag.
    void selectModel(int tag);
    // The page control moved: show its page.
    void valueChange();
    void scrollViewDidScroll(platform::ScrollView *scrollView) override;

    platform::ScrollView *adScrollView() const { return m_adScrollView; }
    platform::PageControl *pageControl() const { return m_pageControl; }
    // The picture of a page, or nullptr.
    platform::ImageView *pageView(int index) const;

protected:
    // What sets the twin carousels apart.
    struct Look
    {
        qreal pageHeight; // design points
        QRect pageControlFrame; // design points
        QString imageKey; // the item's picture address
        QString placeholder; // the picture shown until it arrives
    };
    BannerView(const QRect &frame, const Look &look, QWidget *parent);

private:
    // Pictures are fetched for the page in sight and its neighbours only, so a long list
    // of items costs no downloads until it is swiped through.
    void loadNear(int page);
    qreal pageWidth() const;

    Look m_look;
    QVariantList m_items;
    ADDelegate *m_delegate = nullptr;
    platform::ScrollView *m_adScrollView = nullptr;
    platform::PageControl *m_pageControl = nullptr;
    QList<platform::ImageView *> m_pages;
    QList<bool> m_requested;
};
