/*
 * Shows either a grid of album pictures or a camera with a shutter inside a navigation controller,
 * and hands one chosen picture to the delegate. The content is built when its view loads; layout
 * objects attached to that view place the widgets again on each resize. Album taps decode the full
 * file, while the shutter uses a preset picture or asks the camera session, and all of these
 * routes meet in pickImage(). With a delegate set, closing the picker is left to it; without one
 * the picker dismisses itself.
 */
#include "ImagePickerController.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "ImagePickerControllerDelegate.h"
#include "ImageView.h"
#include "NavigationItem.h"
#include "PhotoLibrary.h"
#include "View.h"

#include "Label.h"
#include "ScrollView.h"

#include "platform/media/CameraSession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QThreadPool>

namespace platform {

namespace {

// One picture for all pickers, in place of a real camera: while it is set, the camera counts as
// available, the preview shows it and the shutter returns it.
QImage &cameraPicture()
{
    static QImage image;
    return image;
}

// Lays the children of a content view out again whenever the view changes size.
class ResizeLayout : public QObject
{
public:
    // The view becomes the parent, so the layout lives exactly as long as what it watches and
    // needs no other owner.
    explicit ResizeLayout(QWidget *view)
        : QObject(view)
    { }

protected:
    // Called by the subclass once what it places is set.
    void start(QWidget *view)
    {
        // Not done in this class's constructor, because place() is pure virtual there and the
        // subclass's members do not exist yet.
        view->installEventFilter(this);
        place(view);
    }

    virtual void place(QWidget *view) = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            place(static_cast<QWidget *>(watched));
        // The event is only observed; returning true would keep it from the view itself.
        return false;
    }
};

constexpr int shutterSize = 66;
constexpr int shutterMargin = 20;

// Lays the camera's preview and shutter out over the whole content view.
class CameraLayout : public ResizeLayout
{
public:
    CameraLayout(QWidget *view, ImageView *preview, Button *shutter)
        : ResizeLayout(view)
        , m_preview(preview)
        , m_shutter(shutter)
    {
        start(view);
    }

private:
    // The bar is 66 + 2 * 20 = 106 points high. In a 375 by 667 view the preview gets the upper
    // 561 points and the shutter sits at (154, 581), with 20 points free above and below it.
    void place(QWidget *view) override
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

constexpr int gridColumns = 4;
constexpr int gridGap = 2;

// Lays the album's cells out in rows of four squares with thin gaps, as the phone's camera
// roll does, and the empty-album text in the middle.
class AlbumLayout : public ResizeLayout
{
public:
    AlbumLayout(QWidget *view, ScrollView *grid, QList<ImageView *> cells, Label *empty)
        : ResizeLayout(view)
        , m_grid(grid)
        , m_cells(std::move(cells))
        , m_empty(empty)
    {
        start(view);
    }

    // A file that turned out not to decode leaves the grid; the others close up in order.
    void drop(ImageView *cell)
    {
        // A cell no longer in the list is left alone, and taking it out before the delete keeps
        // place() from reaching a dead pointer.
        if (!m_cells.removeOne(cell))
            return;
        delete cell;
        if (m_empty)
            m_empty->setHidden(!m_cells.isEmpty());
        if (auto *view = qobject_cast<QWidget *>(parent()))
            place(view);
    }

private:
    void place(QWidget *view) override
    {
        const QRect r = view->rect();
        m_grid->setGeometry(r);
        m_empty->setGeometry(0, r.height() / 3, r.width(), 60);
        // Three gaps separate four columns: a width of 375 gives (375 - 6) / 4 = 92.25, so columns
        // start at 0, 94.25, 188.5 and 282.75. Rounding waits until each rectangle is complete, so
        // the fractions do not add up along a row.
        const qreal side = (r.width() - (gridColumns - 1) * gridGap) / qreal(gridColumns);
        for (int i = 0; i < m_cells.size(); ++i) {
            const int row = i / gridColumns;
            const int column = i % gridColumns;
            m_cells[i]->setGeometry(
                QRectF(column * (side + gridGap), row * (side + gridGap), side, side).toRect());
        }
        // Rounds up to whole rows: 9 cells give (9 + 3) / 4 = 3 rows and a height of 3 * 94.25 - 2
        // = 280.75, as no gap follows the last row. Without cells the sum would be -2, hence the
        // lower bound of 0.
        const int rows = (int(m_cells.size()) + gridColumns - 1) / gridColumns;
        m_grid->setContentSize(QSizeF(r.width(), qMax(0.0, rows * (side + gridGap) - gridGap)));
    }

    QPointer<ScrollView> m_grid;
    QList<ImageView *> m_cells;
    QPointer<Label> m_empty;
};

} // namespace

// A preset picture is enough for the camera to count as available on a machine that has none.
bool ImagePickerController::isSourceTypeAvailable(SourceType type)
{
    if (type == SourceType::Camera)
        return !cameraPicture().isNull() || CameraSession::hasCamera();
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
                                                       : QStringLiteral("相机胶卷"));
    content->navigationItem()->setTitle(content->title());
    auto *cancelItem = new BarButtonItem(QStringLiteral("取消"), [this] { cancel(); });
    // The phone's camera draws its own cancel, white over the dark camera, whatever the tint
    // of the bars; the album's is a bar item in the bar's tint.
    if (sourceType == SourceType::Camera)
        cancelItem->setTitleColor(Qt::white);
    content->navigationItem()->setRightBarButtonItem(cancelItem);
    // The widgets wait for the view: nothing is listed or decoded, and no camera started, until
    // the content's view loads.
    connect(content, &ViewController::viewLoaded, this, [this, content] { buildContent(content); });
}

// A camera view already built keeps its preview, but its shutter reads this picture at the moment
// of the press. A null image removes the preset.
void ImagePickerController::setCameraImage(const QImage &image)
{
    cameraPicture() = image;
}

QImage ImagePickerController::cameraImage()
{
    return cameraPicture();
}

// Sets the shared library's directory, so it holds for every picker. Grids already built keep
// their cells, as the files are listed once in buildAlbum().
void ImagePickerController::setAlbumDirectory(const QString &path)
{
    PhotoLibrary::shared().setDirectory(path);
}

QString ImagePickerController::albumDirectory()
{
    return PhotoLibrary::shared().directory();
}

QStringList ImagePickerController::albumFiles()
{
    return PhotoLibrary::shared().pictureFiles();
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
    auto *grid = new ScrollView(view);
    grid->setObjectName("albumGrid");
    grid->setAlwaysBounceVertical(true);
    auto *empty = new Label(view);
    empty->setObjectName("albumEmpty");
    empty->setText(QStringLiteral("相机胶卷里还没有照片"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setTextColor(QColor(0x99, 0x99, 0x99));
    empty->setFontSize(15);

    const QStringList files = albumFiles();
    empty->setHidden(!files.isEmpty());
    QList<ImageView *> cells;
    // Each file gets a grey cell at once, in the library's order, and its thumbnail later. The tap
    // handler keeps the path, so a cell can be picked before its thumbnail arrives.
    for (const QString &file : files) {
        auto *cell = new ImageView(grid->contentView());
        cell->setObjectName("albumCell");
        cell->setProperty("albumFile", file);
        cell->setBackgroundColor(QColor(0xee, 0xee, 0xee));
        cell->setContentMode(ContentMode::ScaleAspectFill);
        cell->setClipsToBounds(true);
        ViewHelpers::setUserInteractionEnabled(cell, true);
        cell->setTapHandler([this, file] { pickFile(file); });
        cells.append(cell);
    }
    QPointer<AlbumLayout> layout = new AlbumLayout(view, grid, cells, empty);
    m_grid = grid;

    // Small copies are decoded off the GUI thread, so a large roll opens at once.
    const int side = qMax(1, view->width() / gridColumns) * 2;
    // The workers only carry the guarded pointers; these are tested and used back on the GUI
    // thread, since the picker may have closed in the meantime. The result is posted to the
    // application object because the cell may no longer exist to receive it. For a view 375 wide
    // the requested side is 93 * 2 = 186 pixels.
    for (ImageView *cell : std::as_const(cells)) {
        QPointer<ImageView> target(cell);
        const QString file = cell->property("albumFile").toString();
        QThreadPool::globalInstance()->start([target, layout, file, side] {
            // The library's reading: the middle square at tile size, huge pictures skipped.
            const QImage thumbnail = PhotoLibrary::readThumbnail(file, side);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [target, layout, thumbnail] {
                    if (!target)
                        return;
                    if (!thumbnail.isNull())
                        target->setImage(thumbnail);
                    else if (layout)
                        layout->drop(target);
                },
                Qt::QueuedConnection);
        });
    }
}

QList<ImageView *> ImagePickerController::albumCells() const
{
    if (!m_grid)
        return {};
    // Read from the widget tree rather than from a list of its own, so cells dropped as
    // undecodable are not among them.
    return static_cast<ScrollView *>(m_grid.data())
        ->contentView()
        ->findChildren<ImageView *>("albumCell", Qt::FindDirectChildrenOnly);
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
    // Half the side as radius turns the square button into a circle.
    shutter->setCornerRadius(shutterSize / 2.0);
    shutter->setBorder(3, QColor(0xcc, 0xcc, 0xcc));
    connect(shutter, &Button::clicked, this, &ImagePickerController::takePicture);
    ViewHelpers::setBackgroundColor(view, Qt::black);
    new CameraLayout(view, preview, shutter);
    // Set before startCamera(), whose handlers reach both widgets through these members and which
    // adjusts the shutter straight away.
    m_preview = preview;
    m_shutter = shutter;
    if (cameraPicture().isNull())
        startCamera();
}

void ImagePickerController::startCamera()
{
    m_camera = CameraSession::create(this);
    // Without a session the preview simply stays black.
    if (!m_camera)
        return;
    connect(m_camera, &CameraSession::previewChanged, this, [this](const QImage &frame) {
        if (m_preview)
            m_preview->setImage(frame);
    });
    connect(m_camera, &CameraSession::imageCaptured, this,
            [this](const QImage &image) { pickImage(image); });
    // The shutter answers only while the camera can take a picture.
    auto ready = [this](bool isReady) {
        if (m_shutter)
            ViewHelpers::setUserInteractionEnabled(m_shutter, isReady);
    };
    connect(m_camera, &CameraSession::readyForCaptureChanged, this, ready);
    connect(m_camera, &CameraSession::failed, this, [this] {
        if (!m_preview)
            return;
        if (m_shutter)
            m_shutter->hide();
        // Made after the preview may already be on screen; Qt does not show such a late child by
        // itself, hence the show() at the end.
        auto *note = new Label(m_preview);
        note->setObjectName("cameraError");
        note->setText(QStringLiteral("相机不可用"));
        note->setTextColor(Qt::white);
        note->setAlignment(Qt::AlignCenter);
        note->setGeometry(m_preview->rect());
        note->show();
    });
    // The signal tells only of changes, so the present state is applied once by hand. All
    // connections stand before start(), so nothing the session reports from then on is missed.
    ready(m_camera->isReadyForCapture());
    m_camera->start();
}

// The preset picture wins and is delivered at once. A real capture only begins here; its picture
// comes later through imageCaptured.
void ImagePickerController::takePicture()
{
    if (m_sourceType != SourceType::Camera)
        return;
    if (!cameraPicture().isNull())
        pickImage(cameraPicture());
    else if (m_camera && m_camera->isReadyForCapture())
        m_camera->capture();
}

void ImagePickerController::pickFile(const QString &path)
{
    // Photos can be large; decoding them must not stall the screen. At its own size; a
    // corrupt or huge picture is rejected like any other non-picture.
    PhotoLibrary::requestImage(PhotoAsset {path, {}, {}}, QSize(), this,
                               [this, path](const QImage &image) {
                                   if (image.isNull()) {
                                       // The picker stays open after a rejected file, so another
                                       // one can be chosen.
                                       Q_EMIT fileRejected(path);
                                       return;
                                   }
                                   pickImage(image);
                               });
}

// A null picture is ignored, so the delegate is never handed an empty one.
void ImagePickerController::pickImage(const QImage &image)
{
    if (image.isNull())
        return;
    if (m_delegate)
        m_delegate->imagePickerController(this, image);
    else
        dismissViewController(true);
}

// Reports only the cancellation; a delegate that does not dismiss the picker leaves it on screen.
void ImagePickerController::cancel()
{
    if (m_delegate)
        m_delegate->imagePickerControllerDidCancel(this);
    else
        dismissViewController(true);
}

} // namespace platform
