#pragma once

#include "app/RootViewController.h"

// The consultation page: its web page and its questions.
class V3ZixunViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3ZixunViewController(QObject *parent = nullptr);

    // The address of the page shown.
    QString href() const { return m_href; }
    void setHref(const QString &href) { m_href = href; }

    QString demand_id() const { return m_demand_id; }
    void setDemand_id(const QString &demandId) { m_demand_id = demandId; }

protected:
    void viewDidLoad() override;

private:
    QString m_href;
    QString m_demand_id;
};
