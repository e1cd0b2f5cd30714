#pragma once

#include "app/RootViewController.h"

#include <QPointer>

namespace platform {
class Button;
class Label;
} // namespace platform

// "我的羊毛", the wallet's first screen: the wool earned, the yuan that can be withdrawn,
// "申请提现" for featured hosts and the way to the income and withdrawal histories. Every
// appearance reloads the balance; the tab bar hides while it shows.
class V2MyPageViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V2MyPageViewController(QObject *parent = nullptr);
    ~V2MyPageViewController() override;

    void setNav();
    void setviews();
    void getData();
    void goBack();
    void goDetial();
    void tixian();

    platform::Label *jinge() const { return m_jinge; }
    platform::Label *ketixian() const { return m_ketixian; }
    platform::Button *tixianBtn() const { return m_tixianBtn; }
    platform::Button *detailBtn() const { return m_detailBtn; }

    // The x of the withdrawable amount, in design units, for this device.
    static qreal ketixianX();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void apply(const QVariant &reply);
    void layoutBottom();

    QPointer<platform::Label> m_jinge;
    QPointer<platform::Label> m_ketixian;
    QPointer<platform::Button> m_tixianBtn;
    QPointer<platform::Button> m_detailBtn;
    QPointer<platform::Label> m_note;
    // Loads are numbered as sent; a reply older than the one last shown is dropped, so a slow
    // reply from an earlier appearance never puts back a balance the amount screen then
    // checks against.
    quint64 m_sent = 0;
    quint64 m_applied = 0;
};
