#pragma once

#include "platform/ui/ViewController.h"

class QLineEdit;

namespace platform {
class Button;
class ScrollView;
class TextView;
class View;
} // namespace platform

// "申请成为大V": the form a user fills in to apply as a featured host, presented modally. A
// successful submission shows a confirmation panel over the form; "返回修改" brings the form
// back as it was. Nothing is kept when the screen goes.
class V3BigVViewController : public platform::ViewController
{
    Q_OBJECT
public:
    explicit V3BigVViewController(QObject *parent = nullptr);

    void setviews();
    void createSuccess();
    // Sends the form; one submission at a time.
    void applyBtn();
    void openV();
    void closeBV();
    void goBack();

    QLineEdit *zhiye() const { return m_zhiye; }
    QLineEdit *didai() const { return m_didai; }
    platform::TextView *ziliao() const { return m_ziliao; }
    QLineEdit *wexin() const { return m_wexin; }
    QLineEdit *phone() const { return m_phone; }
    platform::ScrollView *bigV() const { return m_bigV; }
    platform::View *bigVx() const { return m_bigVx; }
    platform::Button *submitButton() const { return m_submit; }
    bool isSubmitting() const { return m_submitting; }

protected:
    void viewDidLoad() override;
    void touchesBegan(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *field(const QRect &frame, const QString &placeholder, const char *name);
    void scrollFormTo(qreal designY);
    void showPanel(bool shown);

    QLineEdit *m_zhiye = nullptr;
    QLineEdit *m_didai = nullptr;
    platform::TextView *m_ziliao = nullptr;
    QLineEdit *m_wexin = nullptr;
    QLineEdit *m_phone = nullptr;
    platform::ScrollView *m_bigV = nullptr;
    platform::View *m_bigVx = nullptr;
    platform::Button *m_submit = nullptr;
    bool m_submitting = false;
};
