#pragma once

#include "app/RootViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include <QLineEdit>

#include <QPointer>

class QLineEdit;

namespace platform {
class Button;
class Label;
} // namespace platform

// The identity check of a forgotten withdrawal password, step 2 ("身份验证"): the account in
// full, the payee's name and a text-message code sent to the account's phone.
class V2Yan2ViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V2Yan2ViewController(QObject *parent = nullptr);
    ~V2Yan2ViewController() override;

    QString codeStr() const { return m_codeStr; }
    void setCodeStr(const QString &account) { m_codeStr = account; }
    QString phoneNum() const { return m_phoneNum; }
    void setPhoneNum(const QString &phone) { m_phoneNum = phone; }

    void goBack();
    void textChange(QLineEdit *field);
    void hideKeyboard();
    void startTime(platform::Button *sender);
    void goNext();

    QLineEdit *zhifuStr() const { return m_zhifuStr; }
    QLineEdit *nameField() const { return m_nameField; }
    QLineEdit *phoneText() const { return m_phoneText; }
    QLineEdit *codeText() const { return m_codeText; }
    platform::Button *codeBtn() const { return m_codeBtn; }
    platform::Button *nextBtn() const { return m_nextBtn; }

    static constexpr int phoneLimit = 11;
    static constexpr int moveMs = 200;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(QMouseEvent *event) override;

private:
    void setviews();
    // Slides the view so its top lies `offset` design points from where it rests.
    void slideTo(qreal offset);

    QString m_codeStr;
    QString m_phoneNum;
    QPointer<platform::Label> m_zhifubao;
    QPointer<QLineEdit> m_zhifuStr;
    QPointer<QLineEdit> m_nameField;
    QPointer<QLineEdit> m_phoneText;
    QPointer<QLineEdit> m_codeText;
    QPointer<platform::Button> m_codeBtn;
    QPointer<platform::Button> m_nextBtn;
    int m_restingTop = 0;
    bool m_hasRestingTop = false;
    bool m_busy = false;
};
