/*
 * Declares the phone-and-code form: edits, clear presses and code requests enter through the
 * public methods, and goNext() submits while m_busy holds back a second submission.
 */
#pragma once

#include "app/RootViewController.h"

#include "platform/ui/Button.h"
#include <QLineEdit>

#include <QPointer>

class QLineEdit;

namespace platform {
class Button;
} // namespace platform

// Step 1 of the first binding ("填写信息"): a mobile number proved by a text-message code.
class V2TixianInfoViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V2TixianInfoViewController(QObject *parent = nullptr);

    void goBack();
    void textChange(QLineEdit *field);
    void goClear(platform::Button *sender);
    void startTime(platform::Button *sender);
    void goNext();

    QLineEdit *phone() const { return m_phone; }
    QLineEdit *phone1() const { return m_phone1; }
    platform::Button *clear1() const { return m_clear1; }
    platform::Button *codeBtn() const { return m_codeBtn; }
    platform::Button *nextBtn() const { return m_nextBtn; }

    // Both the length the phone field is cut to and the exact length the next button waits for.
    static constexpr int phoneLimit = 11;

protected:
    void viewDidLoad() override;
    void touchesBegan(QMouseEvent *event) override;

private:
    void setviews();
    void setBusy(bool busy);

    // Set by setviews(), so null until the view has loaded, and null again if the widget is
    // destroyed.
    QPointer<QLineEdit> m_phone;
    QPointer<QLineEdit> m_phone1;
    QPointer<platform::Button> m_clear1;
    QPointer<platform::Button> m_codeBtn;
    QPointer<platform::Button> m_nextBtn;
    bool m_busy = false;
};
