#pragma once

#include "ActivityView.h"
#include "app/RootViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QPointer>
#include <QVariantMap>

namespace platform {
class Animation;
class Button;
class ImageView;
class Label;
class ScrollView;
class TableView;
} // namespace platform

// "消息": two pages side by side under two tab labels, changed by swiping. The first shows the
// offline activity the server currently announces, with its price and a sign-up button that
// leads to the order screen (a guest to sign-in); the second a fixed list of recommendations.
// The activity is asked again at every appearance; what is shown is always the latest record
// received, which is also the one that the sign-up hands on.
class V3MessViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit V3MessViewController(QObject *parent = nullptr);

    void setNav();
    void goBack();
    void setviews();
    void getData();
    // Builds the activity view and the sign-up bar from `record`, replacing earlier ones.
    void createXian(const QVariantMap &record);
    void baoming();

    QVariantMap resultDic() const { return m_resultDic; }
    bool isSecond() const { return m_isSecond; }

    platform::Label *activities() const { return m_activities; }
    platform::Label *push() const { return m_push; }
    platform::Label *redLine() const { return m_redLine; }
    platform::ScrollView *footView() const { return m_footView; }
    platform::ImageView *emptyImage() const { return m_emptyImage; }
    platform::ScrollView *xianView() const { return m_xianView; }
    platform::ScrollView *headsView() const { return m_activityView.headsView; }
    const ActivityView &activityView() const { return m_activityView; }
    platform::Label *labBg() const { return m_labBg; }
    platform::Label *moneyLab() const { return m_moneyLab; }
    platform::Button *baoBtn() const { return m_baoBtn; }
    platform::TableView *mesTab() const { return m_mesTab; }

    // The price text for a record's `cost`: its leading whole number, 0 when there is none.
    static QString priceText(const QVariant &cost);

    void scrollViewDidScroll(platform::ScrollView *scrollView) override;
    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;

    static constexpr int lineMoveMs = 200;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void layoutPages();
    void markTab(bool first);

    QVariantMap m_resultDic;
    // The record the activity view was built from.
    QVariantMap m_shown;
    bool m_isSecond = false;
    // Requests are numbered; a reply older than the one last shown is dropped.
    quint64 m_requests = 0;
    quint64 m_applied = 0;

    platform::Label *m_activities = nullptr;
    platform::Label *m_push = nullptr;
    platform::Label *m_redLine = nullptr;
    platform::ScrollView *m_footView = nullptr;
    platform::ImageView *m_emptyImage = nullptr;
    platform::ScrollView *m_xianView = nullptr;
    ActivityView m_activityView;
    platform::Label *m_labBg = nullptr;
    platform::Label *m_moneyLab = nullptr;
    platform::Button *m_baoBtn = nullptr;
    platform::TableView *m_mesTab = nullptr;
    QPointer<platform::Animation> m_lineAnimation;
};
