#pragma once

#include "Button.h"
#include "ImageView.h"
#include "NavigationController.h"

#include <QImage>
#include <QPointer>
#include <QStringList>

namespace platform {

class CameraSession;
class ImagePickerControllerDelegate;

// The phone's image picker, presented modally by a screen. The album is the photo library's
// camera roll (PhotoLibrary): a grid of its pictures, newest first, picked with a tap. The camera
// is the machine's own camera through Qt, with a live preview and a shutter; a picture fed with
// setCameraImage stands in for it (tests, machines without one). It is a navigation controller, so
// its bar follows the shared bar look and the presenter can set its tint and title text. The picked
// picture, as it is, or a cancellation goes to the delegate, which dismisses the picker or presents
// more screens on top of it.
class ImagePickerController : public NavigationController
{
    Q_OBJECT
public:
    enum class SourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

    // The album is always there; the camera when the machine has one or a picture stands in.
    static bool isSourceTypeAvailable(SourceType type);

    explicit ImagePickerController(SourceType sourceType = SourceType::PhotoLibrary,
                                   QObject *parent = nullptr);

    SourceType sourceType() const { return m_sourceType; }
    void setDelegate(ImagePickerControllerDelegate *delegate) { m_delegate = delegate; }
    ImagePickerControllerDelegate *delegate() const { return m_delegate; }

    // The camera stand-in's picture; an empty picture takes the camera away.
    static void setCameraImage(const QImage &image);
    static QImage cameraImage();
    // The camera-roll folder of the photo library ("相机胶卷" under the home unless set).
    static void setAlbumDirectory(const QString &path);
    static QString albumDirectory();
    // The picture files of the album, newest first.
    static QStringList albumFiles();

    // What the user does; the picker's own controls call these too.
    // The camera's shutter: takes the camera's picture.
    void takePicture();
    // A file chosen in the album. It is read off the GUI thread; a file that is no picture
    // leaves the album open.
    void pickFile(const QString &path);
    void pickImage(const QImage &image);
    void cancel();

    // The album's grid (null for the camera) and its cells, one a picture, in the order of
    // albumFiles(); the camera's preview and shutter (null for the album).
    QWidget *albumGrid() const { return m_grid; }
    QList<ImageView *> albumCells() const;
    ImageView *cameraPreview() const { return m_preview; }
    Button *shutterButton() const { return m_shutter; }

Q_SIGNALS:
    // A chosen file could not be read as a picture, or is too large to decode.
    void fileRejected(const QString &path);

private:
    void buildContent(ViewController *content);
    void buildAlbum(QWidget *view);
    void buildCamera(QWidget *view);
    void startCamera();

    SourceType m_sourceType;
    ImagePickerControllerDelegate *m_delegate = nullptr;
    QPointer<QWidget> m_grid;
    CameraSession *m_camera = nullptr;
    QPointer<ImageView> m_preview;
    QPointer<Button> m_shutter;
};

} // namespace platform
