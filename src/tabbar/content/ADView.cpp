/*
 * Feeds stored items to the base carousel: resume() and createScroll() both rebuild its pages from
 * whatever m_imgModels holds.
 */
#include "ADView.h"

ADView::ADView(const QRect &frame, QWidget *parent)
    : BannerView(frame,
                 Look {140, QRect(240, 120, 80, 20), QStringLiteral("new_image"),
                       QStringLiteral("V3_banar")},
                 parent)
{
    setObjectName("adView");
}

void ADView::resume()
{
    createScroll();
}

void ADView::createScroll()
{
    BannerView::resume(m_imgModels);
}
