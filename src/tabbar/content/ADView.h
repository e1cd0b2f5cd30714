#pragma once

#include "BannerView.h"

// The banner's twin for pictures under `new_image`: lower pages (140 points), the page
// control higher up, its own placeholder, and its items set before resume() is called.
class ADView : public BannerView
{
    Q_OBJECT
public:
    explicit ADView(const QRect &frame, QWidget *parent = nullptr);

    QVariantList imgModels() const { return m_imgModels; }
    void setImgModels(const QVariantList &models) { m_imgModels = models; }

    // Builds the pages from imgModels.
    void resume();
    void createScroll();

private:
    QVariantList m_imgModels;
};
