#pragma once

#include "platform/ui/View.h"

#include <QPointer>

// The dimmed layer that holds the alerts of QDVCAlertView: it covers the whole window it is
// put over (or stands as a phone-sized window of its own when there is none), stays above
// the screens added to that window, and keeps its touch catchers as large as itself.
class AlertMaskWindow : public platform::View
{
    Q_OBJECT
public:
    explicit AlertMaskWindow(QWidget *host);

    QWidget *host() const { return m_host; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_host;
};
