#pragma once

#include "HeadPicturePicker.h"
#include "app/RootViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QImage>
#include <QPointer>
#include <QVariantMap>

// "编辑资料": the signed-in user's head picture over two rows, the nickname and the
// signature, which open their editors. A tap on the head picture picks, crops and uploads a
// new one at once. The profile is loaded again each time the screen comes into view.
class V5EditViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit V5EditViewController(QObject *parent = nullptr);

    // Loads the profile.
    void getCenter();
    // Starts the head-picture routine.
    void modifyHeadPic();
    void goBack();

    QVariantMap ziliaoDic() const { return m_ziliaoDic; }
    QString imgPath() const { return m_imgPath; }
    bool isxiangce() const;

    platform::ImageView *headImg() const { return m_headImg; }
    platform::TableView *tableV() const { return m_tableV; }
    HeadPicturePicker *picker() const { return m_picker; }

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *, const platform::IndexPath &) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setNav();
    void setviews();
    QWidget *createHeader();
    void headPicked(const QImage &picture, const QString &path, bool written);
    void uploadHead();

    QVariantMap m_ziliaoDic;
    QString m_imgPath;
    QPointer<platform::ImageView> m_headImg;
    QPointer<platform::Button> m_headBtn;
    QPointer<platform::TableView> m_tableV;
    QPointer<HeadPicturePicker> m_picker;
};
