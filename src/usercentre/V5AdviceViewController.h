#pragma once

#include "app/RootViewController.h"
#include "common/V5MessModel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"

#include <QList>
#include <QPointer>

// "建议反馈": a greeting from the application, then the user's own feedback messages as
// bubbles, oldest first, and an input bar that rides on the keyboard. Each message is kept
// on the device and sent to the server; nothing comes back but the delivery.
class V5AdviceViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit V5AdviceViewController(QObject *parent = nullptr);

    void goBack();
    // Reads the conversation from the store.
    void getList();
    // The send button.
    void sendText();

    const QList<V5MessModel> &dataArray() const { return m_dataArray; }
    platform::TableView *tableV() const { return m_tableV; }
    platform::View *barView() const { return m_barView; }
    platform::PlaceholderTextView *speakInput() const { return m_speakInput; }
    // How far the input bar is raised above the view's bottom.
    int barLift() const { return m_barLift; }

    // The greeting's text.
    static QString greeting();
    static constexpr int keyboardAnimationMs = 400;

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void touchesBegan(QMouseEvent *event) override;

private:
    void setNav();
    void setviews();
    QWidget *createGreeting();
    void createKeyboard();
    void keyboardWillShow(const platform::Notification &notification);
    void keyboardWillHidden(const platform::Notification &notification);
    void moveBar(int lift);
    void placeBar();

    QPointer<platform::TableView> m_tableV;
    QPointer<platform::View> m_barView;
    QPointer<platform::PlaceholderTextView> m_speakInput;
    QPointer<platform::Button> m_sendBtn;
    QPointer<platform::View> m_underline;
    QList<V5MessModel> m_dataArray;
    int m_barLift = 0;
    QPointer<QObject> m_barAnimation;
};
