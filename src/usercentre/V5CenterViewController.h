#pragma once

#include "app/RootViewController.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QPointer>
#include <QVariantMap>

namespace platform {
class Animation;
class Button;
class ImageView;
class Label;
class TableView;
class View;
} // namespace platform

// The user centre ("我的"): a header with the head picture, nickname and signature of the
// signed-in user (or "点击登录" for a guest), four rows (collections, feedback, the cache
// with its size and clearing, the about page) and, once a profile arrived, the sign-out
// button. It keeps no profile of its own: every appearance asks the server for the profile
// of the user in `vy_userid`.
class V5CenterViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
    , public platform::AlertViewDelegate
{
    Q_OBJECT
public:
    explicit V5CenterViewController(QObject *parent = nullptr);
    ~V5CenterViewController() override;

    // Shows the guest or signed-in state and asks for the profile.
    void getCenter();
    // Shows a profile record (`nickname`, `headportrait`, `label`).
    void setCenter(const QVariantMap &dic);

    void exit();
    void goEdit();
    void goLog();
    void goBack();

    // Row 2: starts the clearing spin; its end clears the caches.
    void clearCache();
    // The end of a clearing spin: clears the image cache and "TaviAmr" on a worker; once
    // that is done the row shows the new size.
    void animationDidStop();
    bool isClearing() const;
    // The files are gone: the measured size again, the icon hidden.
    void clearingDone();

    // The Documents sub-folder "TaviAmr" that clearing empties.
    static QString cacheFolderPath();
    // The size the file system reports for the item itself; 0 when there is none.
    static qint64 fileSizeAtPath(const QString &path);
    // Every item below the folder, at any depth, folders included; 0 without a folder.
    static float folderSizeAtPath(const QString &path);
    // The cache-size text: "%.fMB" of total / 1048576 from 1048576 bytes, else "%.fKB".
    static QString cacheSizeText(float total);
    // The image cache's bytes plus the folder's, as the cache row adds them.
    static float cacheTotal();

    // Table
    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &path) override;

    // The sign-out alert.
    void alertViewClickedButtonAtIndex(platform::AlertView *alertView, int buttonIndex) override;

    static constexpr int clearSpinMs = 2000;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class NameAction { None, Log, Edit };

    void setNav();
    void setviews();
    void layoutHeaderLabels();
    void nameTapped();
    static bool isGuest(const QString &uid);
    static QString currentUserId();

    QPointer<platform::ImageView> m_headImg;
    QPointer<platform::Button> m_loginUname;
    QPointer<platform::Label> m_jieshao;
    QPointer<platform::Button> m_editbtn;
    QPointer<platform::Button> m_exitBtn;
    QPointer<platform::Label> m_huancunStr;
    QPointer<platform::ImageView> m_clearImg;
    QPointer<platform::TableView> m_table;
    QPointer<platform::View> m_header;
    QPointer<platform::Animation> m_spin;
    NameAction m_nameAction = NameAction::None;
};
