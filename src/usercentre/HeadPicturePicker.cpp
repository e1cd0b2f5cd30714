/*
 * Takes the user from a choice sheet through the camera or album and a circular crop to a picture
 * file on disk. Each step starts from the answer to the one before: the sheet's handler calls
 * actionSheetClicked, the picker's delegate call opens the crop screen, and the crop's delegate
 * call writes the file, tells the screen and closes what was presented. The guarded pointers to
 * sheet, picker and crop only observe, while m_isxiangce decides how far a cancelled crop goes
 * back.
 */
#include "HeadPicturePicker.h"

#include "app/state/DefaultsKeys.h"
#include "common/QDVFiles.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/ImageQDV.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageCropViewController.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

using platform::ImagePickerController;

// The screen is the parent and deletes this object with itself. m_screen is still a QPointer and
// is tested where it is used, because callbacks can come while the screen is going.
HeadPicturePicker::HeadPicturePicker(platform::ViewController *screen, const QString &eventId)
    : QObject(screen)
    , m_screen(screen)
    , m_eventId(eventId)
{
    setObjectName("headPicturePicker");
}

void HeadPicturePicker::setPickedHandler(PickedHandler handler)
{
    m_picked = std::move(handler);
}

QString HeadPicturePicker::headPicturePath(const QString &userId)
{
    return platform::Paths::documents() + QStringLiteral("/TaviAmr/") + QDV::safeFileStem(userId)
        + QStringLiteral(".png");
}

void HeadPicturePicker::modifyHeadPic()
{
    if (!m_screen)
        return;
    platform::Services::analytics().event(m_eventId);
    auto *sheet = new platform::AlertView(QString(), QString(), m_screen->view());
    sheet->setObjectName("headPictureSheet");
    sheet->setStyle(platform::AlertView::Style::ActionSheet);
    // The order of the buttons fixes the indexes that actionSheetClicked tests: 0 for the camera,
    // 1 for the album. The cancel button comes after them and so matches neither.
    sheet->addButton(QStringLiteral("拍照"));
    sheet->addButton(QStringLiteral("从相册中选取"));
    sheet->setCancelButtonIndex(sheet->addButton(QStringLiteral("取消")));
    // The sheet belongs to the screen's view, not to this object, so its handler must not count on
    // this object still being there.
    QPointer<HeadPicturePicker> guard(this);
    sheet->setHandler([guard](int index) {
        if (guard)
            guard->actionSheetClicked(index);
    });
    sheet->show();
    m_sheet = sheet;
}

// A source the device doesn't offer ends the routine quietly, and the album flag is set only when
// the album can really be opened.
void HeadPicturePicker::actionSheetClicked(int buttonIndex)
{
    if (buttonIndex == 0) {
        if (ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera))
            present(new ImagePickerController(ImagePickerController::SourceType::Camera));
    } else if (buttonIndex == 1) {
        if (ImagePickerController::isSourceTypeAvailable(
                ImagePickerController::SourceType::PhotoLibrary)) {
            m_isxiangce = true;
            present(new ImagePickerController(ImagePickerController::SourceType::PhotoLibrary));
        }
    }
}

void HeadPicturePicker::present(ImagePickerController *picker)
{
    platform::NavigationBar *bar = picker->navigationBar();
    bar->setTintColor(Qt::white);
    bar->setTitleTextAttributes({Qt::white, platform::ViewHelpers::systemFont(20, true)});
    // Set before the picker is presented, so its answer has somewhere to go from the start.
    picker->setDelegate(this);
    m_picker = picker;
    if (m_screen)
        m_screen->presentViewController(picker, true);
}

void HeadPicturePicker::imagePickerController(ImagePickerController *picker,
                                              const QImage &originalImage)
{
    auto *crop = new platform::ImageCropViewController(
        originalImage, platform::ImageCropViewController::CropMode::Circle);
    crop->setDelegate(this);
    m_crop = crop;
    // Presented by the picker, not by the screen, so that the crop can be closed alone with the
    // picker still open beneath it.
    picker->presentViewController(crop, true);
}

void HeadPicturePicker::imagePickerControllerDidCancel(ImagePickerController *)
{
    dismissAll();
}

void HeadPicturePicker::imageCropViewControllerDidCancelCrop(
    platform::ImageCropViewController *controller)
{
    m_crop = nullptr;
    // Dismissing the crop alone uncovers the picker for another choice, and m_picker stays set for
    // it.
    if (m_isxiangce)
        controller->dismissViewController(true);
    else
        dismissAll();
}

bool HeadPicturePicker::writeUploadPicture(const QImage &picture, const QString &path)
{
    if (picture.isNull())
        return false;
    // QSaveFile doesn't create folders; if this fails, the open below fails and the method returns
    // false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Data goes to a temporary file that takes the place of `path` only in commit(), so the early
    // returns leave an older picture untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The format is named outright because the target's name ends in ".png".
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(jpegQuality);
    // JPEG has no alpha channel, so the picture is brought to an opaque format first.
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32))) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void HeadPicturePicker::imageCropViewController(platform::ImageCropViewController *,
                                                const QImage &croppedImage)
{
    const QImage picture = QDV::scaleToSize(croppedImage, QSizeF(pictureSide, pictureSide))
                               .convertToFormat(QImage::Format_RGB32);
    const QString userId
        = platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid));
    const QString path = headPicturePath(userId);
    const bool written = writeUploadPicture(picture, path);
    if (written)
        m_imgPath = path;
    // Called after a failed write too, with the picture still usable. The handler must not delete
    // this object, as members are used after it returns.
    if (m_picked)
        m_picked(picture, path, written);
    m_crop = nullptr;
    m_picker = nullptr;
    if (!m_screen)
        return;
    // Both the crop and the picker stand above the screen, so one dismissal from here removes them
    // together; the status bar is shown again in its completion callback.
    m_screen->dismissViewController(
        true, [] { platform::Application::shared().setStatusBarHidden(false); });
}

void HeadPicturePicker::dismissAll()
{
    // Cleared before the dismissal, so picker() and cropViewController() give null even while the
    // screens are still sliding away.
    m_crop = nullptr;
    m_picker = nullptr;
    if (m_screen)
        m_screen->dismissViewController(true);
}
