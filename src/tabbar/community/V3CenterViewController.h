#pragma once

#include "SelDelegate.h"

#include "app/RootViewController.h"
#include "platform/ui/AlertViewDelegate.h"

#include <QImage>
#include <QPointer>
#include <QString>

class QLineEdit;

namespace platform {
class Button;
class ImageView;
class ScrollView;
class View;
} // namespace platform

// The mine tab: the profile header (head picture, featured-host badge, a nickname renamed in
// place), the wallet and the featured-host application, the user's activities,
// reservations, comments and collections, the message page, and a settings panel with
// cache clearing, the about page and sign-out. Sign-out makes a new tab bar the window's
// root. Whatever needs an account sends a guest to sign-in first.
class V3CenterViewController
    : public RootViewController
    , public platform::AlertViewDelegate
    , public SelDelegate
{
    Q_OBJECT
public:
    explicit V3CenterViewController(QObject *parent = nullptr);
    ~V3CenterViewController() override;

    // The profile request for the user in `vy_userid` (the empty id for a guest).
    void getCenter();

    void editName();
    // Return in the nickname field: sends the name as typed and closes the keyboard.
    bool textFieldShouldReturn();
    void modifyHeadPic();
    // The picker's cropped picture: written as the upload file and sent.
    void sendImg(const QImage &img) override;

    void myPackage();
    void applyV();
    void goActive();
    void goVideo();
    void goComment();
    void goCollection();
    void goSet();
    void closeTip();
    void cleanCach();
    void about();
    void exit();
    void goMes();
    void goBack();
    void goDownload();

    void alertViewClickedButtonAtIndex(platform::AlertView *alertView, int buttonIndex) override;

    // The Documents folder "TaviAmr" that clearing empties.
    QString folderPath() const { return m_folderPath; }
    // The file the last head picture was written to.
    QString imgPath() const { return m_imgPath; }
    // The last `headportrait` received.
    QString headStr() const { return m_headStr; }
    // The upload file of `userId`: "Documents/TaviAmr/temp<safe id>.png".
    static QString uploadPath(const QString &userId);

    static constexpr int cacheAlertTag = 100;
    static constexpr int exitAlertTag = 200;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void touchesBegan(QMouseEvent *event) override;

private:
    void setNav();
    void setviews();
    void createSetting();
    void layoutName();
    // Guest: pushes sign-in and answers true.
    bool sendGuestToSignIn();
    void push(platform::ViewController *screen);
    void applyHostFlag(bool host);
    void saveProfileEdit(const QVariantMap &params);
    // The head picture's file was written (or not) on its worker: upload it or say it failed.
    void uploadWritten(const QString &uid, const QString &path, bool written);
    void signOut();

    QString m_folderPath;
    QString m_imgPath;
    QString m_headStr;
    QPointer<platform::ScrollView> m_scrollV;
    QPointer<platform::ImageView> m_headImg;
    QPointer<platform::ImageView> m_bigV;
    QPointer<platform::Button> m_vBtn;
    QPointer<QLineEdit> m_username;
    QPointer<platform::Button> m_editBtn;
    QPointer<platform::View> m_settingView;
};
