#pragma once

#include "FeedFixture.h"

#include "feed/V4playerViewController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"

#include <QtTest>

namespace feedtest {

// The video page on the screen stage, and what its result block reported.
struct Page
{
    Stage stage;
    V4playerViewController *page = nullptr;
    QList<QVariantMap> reports;

    // Opens the video page over a plain screen; `withBlock` sets the result block.
    void open(const QVariantMap &dic, bool withBlock = true, QSize points = QSize(375, 667))
    {
        stage.show(new platform::ViewController, points);
        page = new V4playerViewController;
        page->setPlayDic(dic);
        if (withBlock)
            page->setBlock([this](const QVariantMap &r) { reports.append(r); });
        stage.nav->pushViewController(page, false);
        QCoreApplication::processEvents();
    }

    bool isTop() const { return stage.nav->topViewController() == page; }

    QStringList toasts() const
    {
        QStringList texts;
        for (platform::ProgressHUD *hud : platform::ProgressHUD::allHUDsForView(page->view()))
            texts << hud->detailsLabelText();
        return texts;
    }
};

} // namespace feedtest
