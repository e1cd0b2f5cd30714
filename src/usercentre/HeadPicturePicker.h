#pragma once

#include "platform/ui/AlertView.h"
#include "platform/ui/ImageCropViewController.h"
#include "platform/ui/ImageCropViewControllerDelegate.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImagePickerControllerDelegate.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>

namespace platform {
class ViewController;
}

// The head-picture routine of the account screens: a sheet offers "拍照" and
// "从相册中选取"; the camera or the album picker comes up modally; the picture picked goes to
// the circular crop screen on top of the picker; the cropped picture is scaled into an
// 800 x 800 picture, written as JPEG (quality 0.5) to the signed-in user's head-picture file
// in "Documents/TaviAmr", handed to the screen, and everything presented goes away.
// Cancelling the crop returns to the picker once the album has been used on this screen,
// otherwise to the screen itself. It belongs to the screen that shows it.
class HeadPicturePicker
    : public QObject
    , public platform::ImagePickerControllerDelegate
    , public platform::ImageCropViewControllerDelegate
{
    Q_OBJECT
public:
    // `eventId` is the analytics event sent on every start ("RegistHead", "MineHead").
    HeadPicturePicker(platform::ViewController *screen, const QString &eventId);

    // A cropped picture was made: the 800 x 800 picture, its file and whether the file was
    // written (a failed write leaves no file or the one of an earlier pick), before the
    // presented screens go.
    using PickedHandler
        = std::function<void(const QImage &picture, const QString &path, bool written)>;
    void setPickedHandler(PickedHandler handler);

    // Starts the routine: the event, then the sheet.
    void modifyHeadPic();
    // The sheet's answer: 0 camera, 1 album, anything else nothing.
    void actionSheetClicked(int buttonIndex);

    // The file written last by this routine (empty until a crop was written).
    QString imgPath() const { return m_imgPath; }
    // Set once the album was chosen on this screen; never cleared.
    bool isxiangce() const { return m_isxiangce; }

    // The head-picture file of `userId`: "Documents/TaviAmr/<id>.png". The id goes through
    // QDV::safeFileStem first, so no id can name a file outside "TaviAmr".
    static QString headPicturePath(const QString &userId);

    static constexpr int pictureSide = 800;
    static constexpr int jpegQuality = 50;

    // Writes `picture` as the JPEG data the server takes under its ".png" name, whole or not
    // at all, in a folder made first; false for a null picture or a failed write, which
    // leaves any older file as it was.
    static bool writeUploadPicture(const QImage &picture, const QString &path);

    // What the routine shows now (null once it has gone).
    platform::AlertView *actionSheet() const { return m_sheet; }
    platform::ImagePickerController *picker() const { return m_picker; }
    platform::ImageCropViewController *cropViewController() const { return m_crop; }

    void imagePickerController(platform::ImagePickerController *picker,
                               const QImage &originalImage) override;
    void imagePickerControllerDidCancel(platform::ImagePickerController *picker) override;
    void
    imageCropViewControllerDidCancelCrop(platform::ImageCropViewController *controller) override;
    void imageCropViewController(platform::ImageCropViewController *controller,
                                 const QImage &croppedImage) override;

private:
    void present(platform::ImagePickerController *picker);
    void dismissAll();

    QPointer<platform::ViewController> m_screen;
    QString m_eventId;
    PickedHandler m_picked;
    QString m_imgPath;
    bool m_isxiangce = false;
    QPointer<platform::AlertView> m_sheet;
    QPointer<platform::ImagePickerController> m_picker;
    QPointer<platform::ImageCropViewController> m_crop;
};
