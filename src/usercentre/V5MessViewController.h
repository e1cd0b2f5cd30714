#pragma once

#include "app/RootViewController.h"
#include "common/V5TuisongModel.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QList>
#include <QPointer>

namespace platform {
class Animation;
class Button;
class Label;
class TableView;
class View;
} // namespace platform

// The message list: the push messages stored on the device, newest first, with a dot on
// the unread ones. A tap marks the message read and opens its video once the server has
// given the video's details; "已读" marks every listed message read after a confirmation.
class V5MessViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit V5MessViewController(QObject *parent = nullptr);

    // The read-all dialog and its dim layer fade in and out over this time.
    static constexpr int readyFadeMs = 400;

    platform::TableView *tabV() const { return m_tabV; }
    const QList<V5TuisongModel> &dataArray() const { return m_dataArray; }
    platform::Label *kongLab() const { return m_kongLab; }
    platform::Button *btn() const { return m_btn; }
    platform::View *topView() const { return m_topView; }
    platform::View *readyView() const { return m_readyView; }

    void goBack();
    void goready();
    void cancle();
    void queding();

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void setNav();
    void setviews();
    void getData();
    void createReady();
    void layoutViews();
    // Fades the read-all dialog and its dim layer in or out.
    void showReady(bool shown);

    platform::TableView *m_tabV = nullptr;
    QList<V5TuisongModel> m_dataArray;
    QList<qreal> m_heights;
    platform::Label *m_kongLab = nullptr;
    platform::Button *m_btn = nullptr;
    platform::View *m_topView = nullptr;
    platform::View *m_readyView = nullptr;
    QPointer<platform::Animation> m_readyFade;
};
