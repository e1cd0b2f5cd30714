#pragma once

#include "app/RootViewController.h"

#include "SixDigitEntry.h"
#include "platform/ui/Label.h"

#include <QPointer>

class SixDigitEntry;

namespace platform {
class Label;
} // namespace platform

// The first entry of a new withdrawal password ("设置提现密码"): six digits push the
// confirmation at once. When the confirmation does not match it posts "ERROR", and this
// screen starts over and says "两次输入不一致".
class V2TXPWSViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V2TXPWSViewController(QObject *parent = nullptr);
    ~V2TXPWSViewController() override;

    void goBack();
    void showKeyboard();
    void cuowu();

    SixDigitEntry *pwdTextField() const { return m_entry; }
    platform::Label *liangci() const { return m_liangci; }

    static inline const QString errorNotification = QStringLiteral("ERROR");

protected:
    void viewDidLoad() override;

private:
    void setviews();
    void entryChanged(const QString &entry);

    QPointer<SixDigitEntry> m_entry;
    QPointer<platform::Label> m_liangci;
};
