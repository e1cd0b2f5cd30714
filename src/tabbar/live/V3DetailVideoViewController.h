#pragma once

#include "app/RootViewController.h"

// The video detail screen of a programme, opened with its id.
class V3DetailVideoViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3DetailVideoViewController(QObject *parent = nullptr);

    QString demand_id() const { return m_demand_id; }
    void setDemand_id(const QString &demandId) { m_demand_id = demandId; }

protected:
    void viewDidLoad() override;

private:
    QString m_demand_id;
};
