#pragma once

#include "app/RootViewController.h"

// The course page, opened with the course's id.
class V3CourseViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3CourseViewController(QObject *parent = nullptr);

    QString demand_id() const { return m_demand_id; }
    void setDemand_id(const QString &demandId) { m_demand_id = demandId; }

protected:
    void viewDidLoad() override;

private:
    QString m_demand_id;
};
