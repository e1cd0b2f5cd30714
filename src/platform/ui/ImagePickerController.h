#pragma once

#include "Button.h"
#include "ImageView.h"
#include "NavigationController.h"

#include <QImage>
#include <QPointer>

class QFileDialog;

namespace platform {

class ImagePickerControllerDelegate;

// The phone's image picker, presented modally by a screen. The album is a file chooser of
// pictures on this machine; the camera is a stand-in that shows the picture it was fed
// (setCameraImage) and takes it with its shutter button. It is a navigation controller, so
// its bar follows the shared bar look and the presenter can set its tint and title text.
// The picked picture, as it is, or a cancellation goes to the delegate, which dismisses
// the picker or presents more screens on top of it.
class ImagePickerController : public NavigationController
{
    Q_OBJECT
public:
    enum class SourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

    // The album is always there; the camera only while it has a picture to show.
    static bool isSourceTypeAvailable(SourceType type);

    explicit ImagePickerController(SourceType sourceType = SourceType::PhotoLibrary,
                                   QObject *parent = nullptr);

    SourceType sourceType() const { return m_sourceType; }
    void setDelegate(ImagePickerControllerDelegate *delegate) { m_delegate = delegate; }
    ImagePickerControllerDelegate *delegate() const { return m_delegate; }

    // The camera stand-in's picture; an empty picture takes the camera away.
    static void setCameraImage(const QImage &image);
    static QImage cameraImage();
    // The folder the album's file chooser opens in (the user's pictures folder unless set).
    static void setAlbumDirectory(const QString &path);
    static QString albumDirectory();

    // What the user does; the picker's own controls call these too.
    // The camera's shutter: takes the camera's picture.
    void takePicture();
    // A file chosen in the album. It is read off the GUI thread; a file that is no picture
    // leaves the chooser open.
    void pickFile(const QString &path);
    void pickImage(const QImage &image);
    void cancel();

    // The album's file chooser (null for the camera), the camera's preview and shutter
    // (null for the album).
    QFileDialog *fileChooser() const;
    ImageView *cameraPreview() const { return m_preview; }
    Button *shutterButton() const { return m_shutter; }

Q_SIGNALS:
    // A chosen file could not be read as a picture.
    void fileRejected(const QString &path);

private:
    void buildContent(ViewController *content);
    void buildAlbum(QWidget *view);
    void buildCamera(QWidget *view);

    SourceType m_sourceType;
    ImagePickerControllerDelegate *m_delegate = nullptr;
    QPointer<QFileDialog> m_chooser;
    QPointer<ImageView> m_preview;
    QPointer<Button> m_shutter;
};

} // namespace platform
