#pragma once

#include "ActivityView.h"
#include "app/RootViewController.h"

#include <QVariantMap>

namespace platform {
class ScrollView;
}

// "线下活动": one offline activity shown read-only, asked from the server once when the page
// loads. Nothing but the back button acts; a failed request leaves the page empty.
class V3MainActivityViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3MainActivityViewController(QObject *parent = nullptr);

    // The activity to show; set before the page loads its view.
    QString activity_id() const { return m_activityId; }
    void setActivity_id(const QString &activityId) { m_activityId = activityId; }

    void setNav();
    void goBack();
    void getData();
    void setviews(const QVariantMap &record);

    // The page's scroll view, made when the record arrives (null before).
    platform::ScrollView *xianView() const { return m_xianView; }
    const ActivityView &activityView() const { return m_activityView; }

protected:
    void viewDidLoad() override;

private:
    QString m_activityId;
    platform::ScrollView *m_xianView = nullptr;
    ActivityView m_activityView;
};
