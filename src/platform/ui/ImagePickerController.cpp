#include "ImagePickerController.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "ImagePickerControllerDelegate.h"
#include "ImageView.h"
#include "NavigationItem.h"
#include "View.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>
#include <QThreadPool>
#include <QVBoxLayout>

namespace platform {

namespace {

QImage &cameraPicture()
{
    static QImage image;
    return image;
}

QString &albumFolder()
{
    static QString folder;
    return folder;
}

constexpr int shutterSize = 66;
constexpr int shutterMargin = 20;

// Lays the camera's preview and shutter out over the whole content view.
class CameraLayout : public QObject
{
public:
    CameraLayout(QWidget *view, ImageView *preview, Button *shutter)
        : QObject(view)
        , m_preview(preview)
        , m_shutter(shutter)
    {
        view->installEventFilter(this);
        place(view);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            place(static_cast<QWidget *>(watched));
        return false;
    }

private:
    void place(QWidget *view)
    {
        const QRect r = view->rect();
        const int bar = shutterSize + 2 * shutterMargin;
        m_preview->setGeometry(0, 0, r.width(), qMax(0, r.height() - bar));
        m_shutter->setGeometry((r.width() - shutterSize) / 2, r.height() - bar + shutterMargin,
                               shutterSize, shutterSize);
    }

    QPointer<ImageView> m_preview;
    QPointer<Button> m_shutter;
};

} // namespace

bool ImagePickerController::isSourceTypeAvailable(SourceType type)
{
    if (type == SourceType::Camera)
        return !cameraPicture().isNull();
    return true;
}

ImagePickerController::ImagePickerController(SourceType sourceType, QObject *parent)
    : NavigationController(new ViewController, parent)
    , m_sourceType(sourceType)
{
    setObjectName("imagePickerController");
    ViewController *content = viewControllers().value(0);
    content->setObjectName(sourceType == SourceType::Camera ? "cameraViewController"
                                                            : "albumViewController");
    content->setTitle(sourceType == SourceType::Camera ? QStringLiteral("拍照")
                                                       : QStringLiteral("照片"));
    content->navigationItem()->setTitle(content->title());
    content->navigationItem()->setRightBarButtonItem(
        new BarButtonItem(QStringLiteral("取消"), [this] { cancel(); }));
    connect(content, &ViewController::viewLoaded, this, [this, content] { buildContent(content); });
}

void ImagePickerController::setCameraImage(const QImage &image)
{
    cameraPicture() = image;
}

QImage ImagePickerController::cameraImage()
{
    return cameraPicture();
}

void ImagePickerController::setAlbumDirectory(const QString &path)
{
    albumFolder() = path;
}

QString ImagePickerController::albumDirectory()
{
    if (!albumFolder().isEmpty())
        return albumFolder();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

void ImagePickerController::buildContent(ViewController *content)
{
    QWidget *view = content->view();
    ViewHelpers::setBackgroundColor(view, Qt::white);
    if (m_sourceType == SourceType::Camera)
        buildCamera(view);
    else
        buildAlbum(view);
}

void ImagePickerController::buildAlbum(QWidget *view)
{
    auto *chooser = new QFileDialog(view, QStringLiteral("照片"), albumDirectory(),
                                    QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    chooser->setObjectName("albumFileChooser");
    // Shown inside the picker's screen, never as a window of its own.
    chooser->setWindowFlags(Qt::Widget);
    chooser->setOption(QFileDialog::DontUseNativeDialog);
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setSizeGripEnabled(false);
    connect(chooser, &QFileDialog::fileSelected, this, &ImagePickerController::pickFile);
    connect(chooser, &QFileDialog::rejected, this, &ImagePickerController::cancel);
    // A dialog hides itself when it ends; the album stays on show behind a crop screen, for
    // the user who comes back to choose again.
    connect(chooser, &QDialog::finished, chooser, &QWidget::show, Qt::QueuedConnection);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chooser);
    chooser->show();
    m_chooser = chooser;
}

void ImagePickerController::buildCamera(QWidget *view)
{
    auto *preview = new ImageView(cameraPicture(), view);
    preview->setObjectName("cameraPreview");
    preview->setContentMode(ContentMode::ScaleAspectFit);
    preview->setBackgroundColor(Qt::black);
    auto *shutter = new Button(view);
    shutter->setObjectName("shutterButton");
    shutter->setTitle(QStringLiteral("拍照"));
    shutter->setTitleFont(ViewHelpers::systemFont(14));
    shutter->setTitleColor(QColor(0x33, 0x33, 0x33));
    shutter->setBackgroundColor(Qt::white);
    shutter->setCornerRadius(shutterSize / 2.0);
    shutter->setBorder(3, QColor(0xcc, 0xcc, 0xcc));
    connect(shutter, &Button::clicked, this, &ImagePickerController::takePicture);
    ViewHelpers::setBackgroundColor(view, Qt::black);
    new CameraLayout(view, preview, shutter);
    m_preview = preview;
    m_shutter = shutter;
}

QFileDialog *ImagePickerController::fileChooser() const
{
    return m_chooser;
}

void ImagePickerController::takePicture()
{
    if (m_sourceType != SourceType::Camera || cameraPicture().isNull())
        return;
    pickImage(cameraPicture());
}

void ImagePickerController::pickFile(const QString &path)
{
    QPointer<ImagePickerController> guard(this);
    // Photos can be large; decoding them must not stall the screen.
    QThreadPool::globalInstance()->start([guard, path] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, path, image] {
                if (!guard)
                    return;
                if (image.isNull()) {
                    Q_EMIT guard->fileRejected(path);
                    return;
                }
                guard->pickImage(image);
            },
            Qt::QueuedConnection);
    });
}

void ImagePickerController::pickImage(const QImage &image)
{
    if (image.isNull())
        return;
    if (m_delegate)
        m_delegate->imagePickerController(this, image);
    else
        dismissViewController(true);
}

void ImagePickerController::cancel()
{
    if (m_delegate)
        m_delegate->imagePickerControllerDidCancel(this);
    else
        dismissViewController(true);
}

} // namespace platform
