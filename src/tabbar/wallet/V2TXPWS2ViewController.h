#pragma once

#include "app/RootViewController.h"

#include "SixDigitEntry.h"
#include "platform/ui/Button.h"

#include <QPointer>

class SixDigitEntry;

namespace platform {
class Button;
} // namespace platform

// The confirmation of a new withdrawal password: "下一步" stores the password on the server,
// then either adds a further account or sends the pending withdrawal. A different entry posts
// "ERROR" and closes this screen.
class V2TXPWS2ViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V2TXPWS2ViewController(QObject *parent = nullptr);

    QString pwd() const { return m_pwd; }
    void setPwd(const QString &pwd) { m_pwd = pwd; }

    void goBack();
    void goNext();
    void succes();

    SixDigitEntry *pwdTextField() const { return m_entry; }
    platform::Button *nextBtn() const { return m_nextBtn; }
    bool isBusy() const { return m_busy; }

protected:
    void viewDidLoad() override;

private:
    void setviews();
    void setBusy(bool busy);

    QString m_pwd;
    QPointer<SixDigitEntry> m_entry;
    QPointer<platform::Button> m_nextBtn;
    bool m_busy = false;
};
