#pragma once

#include "app/RootViewController.h"

#include <QVariantMap>

// The order screen, opened with the record of what is being ordered.
class V3OrderViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3OrderViewController(QObject *parent = nullptr);

    QVariantMap resultDic() const { return m_resultDic; }
    void setResultDic(const QVariantMap &record) { m_resultDic = record; }

protected:
    void viewDidLoad() override;

private:
    QVariantMap m_resultDic;
};
