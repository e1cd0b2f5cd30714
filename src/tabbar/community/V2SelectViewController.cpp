#include "V2SelectViewController.h"

#include "SelDelegate.h"
#include "app/state/DefaultsKeys.h"
#include "common/Extension.h"
#include "common/QDVText.h"
#include "platform/core/PendingWork.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/ImageQDV.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageCropViewController.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "usercentre/CentreNavBar.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QtMath>
#include <algorithm>
#include <cmath>

using platform::ImageCropViewController;
using platform::ImagePickerController;
using platform::Screen;

namespace {

Q_LOGGING_CATEGORY(lcSelect, "velmora.select", QtInfoMsg)

constexpr int kColumns = 3;
constexpr qreal kTile = 100;
constexpr qreal kPitch = 105;

} // namespace

V2SelectViewController::V2SelectViewController(QObject *parent)
    : RootViewController(parent)
{
    setObjectName("V2SelectViewController");
}

V2SelectViewController::~V2SelectViewController() = default;

platform::PhotoLibrary &V2SelectViewController::defaultAssetsLibrary()
{
    return platform::PhotoLibrary::shared();
}

void V2SelectViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V2SelectView");
    // The named colour the design reads is never stored, so the background comes out clear.
    const QVariantMap colours
        = platform::UserDefaults::standard().dictionaryForKey(QString(DefaultsKeys::kAllColorDict));
    platform::ViewHelpers::setBackgroundColor(
        view(),
        Extension::colorWithHexString(QDV::textValue(colours.value(QStringLiteral("Color4")))));
    m_photoSArr.clear();
    setNav();
    getPhotos();
}

void V2SelectViewController::setNav()
{
    platform::Label *title = CentreNavBar::setTitle(this, QStringLiteral("所有图像"));
    title->setTextColor(Extension::colorWithHexString(QStringLiteral("#333333")));
    CentreNavBar::setBackButton(this, [this] { goBack(); });
}

void V2SelectViewController::goBack()
{
    m_closed = true;
    // The picker sits in a navigation controller of its own; that presentation goes.
    platform::ViewController *shown = this;
    while (!shown->presentingViewController() && shown->parentViewController())
        shown = shown->parentViewController();
    if (shown->presentingViewController())
        shown->dismissViewController(true);
}

void V2SelectViewController::getPhotos()
{
    platform::ProgressHUD::showHUDAddedTo(view(), true);
    m_assets.clear();
    m_imageArray.clear();
    platform::PhotoLibrary &library = defaultAssetsLibrary();
    QPointer<V2SelectViewController> guard(this);
    library.enumerateGroups(
        this,
        [guard, &library](const QString &groupName) {
            // The final call without a group only ends the enumeration.
            if (!guard || groupName != platform::PhotoLibrary::cameraRollName())
                return;
            library.enumerateAssets(
                groupName, thumbnailSide(), guard,
                [guard](const QList<platform::PhotoAsset> &assets,
                        const QList<QImage> &thumbnails) {
                    if (!guard)
                        return;
                    guard->m_assets = assets;
                    guard->m_imageArray = thumbnails;
                    guard->allPhotosCollected(guard->m_imageArray);
                },
                // Only what the first rows show stays decoded; the rest is read as it nears.
                keptTiles());
        },
        [](const QString &) { qCInfo(lcSelect, "Group not found!"); });
}

void V2SelectViewController::allPhotosCollected(const QList<QImage> &imageArray)
{
    std::reverse(m_assets.begin(), m_assets.end());
    QList<QImage> newestFirst(imageArray.crbegin(), imageArray.crend());
    m_imageArray = newestFirst;
    while (platform::ProgressHUD::hideHUDForView(view(), true)) { }

    delete m_grid;
    m_tiles.clear();
    m_reading.clear();
    ++m_generation;
    auto *grid = new platform::ScrollView(view());
    grid->setObjectName("gridView");
    // The screen's bounds, whatever share of them the bars leave the view.
    grid->setGeometry(Screen::bounds());
    grid->setShowsHorizontalScrollIndicator(false);
    grid->setShowsVerticalScrollIndicator(true);
    m_grid = grid;

    m_photoSArr.clear();
    m_photoSArr.reserve(m_imageArray.size() + 1);
    m_photoSArr.append(platform::imageNamed("V2photo"));
    m_photoSArr.append(m_imageArray);
    const int rows = (int(m_photoSArr.size()) + kColumns - 1) / kColumns;
    grid->setContentSize(QSizeF(0, rows * Screen::w(kPitch)));
    connect(grid, &platform::ScrollView::didScroll, this, &V2SelectViewController::layoutTiles);
    grid->show();
    layoutTiles();
}

int V2SelectViewController::keptTiles()
{
    // The rows a screen shows, and as many again above and below it.
    const int screenRows = qCeil(Screen::bounds().height() / Screen::w(kPitch)) + 1;
    return 3 * screenRows * kColumns;
}

void V2SelectViewController::layoutTiles()
{
    if (!m_grid)
        return;
    const qreal pitch = Screen::w(kPitch);
    const int count = int(m_photoSArr.size());
    const qreal top = m_grid->contentOffset().y();
    const int screenRows = qCeil(qMax<qreal>(m_grid->height(), 1) / pitch) + 1;
    // Tiles are made for the rows in sight and a screen's rows either side; thumbnails stay
    // decoded within that and one more screen, so scrolling back and forth does not decode
    // them again and again, and everything further away is let go.
    const int firstRow = qMax(0, int(std::floor(top / pitch)) - screenRows);
    const int lastRow = int(std::floor(top / pitch)) + 2 * screenRows;
    const int first = firstRow * kColumns;
    const int last = qMin(count - 1, (lastRow + 1) * kColumns - 1);
    const int keepFirst = qMax(0, first - screenRows * kColumns);
    const int keepLast = last + screenRows * kColumns;

    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (it.key() < first || it.key() > last) {
            delete it.value();
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 1; i < count; ++i) {
        if ((i < keepFirst || i > keepLast) && !m_photoSArr.at(i).isNull()) {
            m_photoSArr[i] = QImage();
            m_imageArray[i - 1] = QImage();
        }
    }
    for (int i = first; i <= last; ++i) {
        if (!m_tiles.contains(i))
            makeTile(i);
    }
}

void V2SelectViewController::makeTile(int i)
{
    auto *tile = new platform::ImageView(m_photoSArr.at(i), m_grid->contentView());
    tile->setObjectName(QStringLiteral("photoTile"));
    tile->setGeometry(
        Screen::rect(5 + (i % kColumns) * kPitch, 10 + (i / kColumns) * kPitch, kTile, kTile));
    tile->setContentMode(platform::ContentMode::ScaleAspectFill);
    tile->setClipsToBounds(true);
    platform::ViewHelpers::setUserInteractionEnabled(tile, true);
    platform::ViewHelpers::setTag(tile, i);
    tile->setTapHandler([this, tile] { tapImage(tile); });
    tile->show();
    m_tiles.insert(i, tile);
    if (i >= 1 && m_photoSArr.at(i).isNull())
        readThumbnail(i);
}

void V2SelectViewController::readThumbnail(int i)
{
    if (m_reading.contains(i))
        return;
    m_reading.insert(i);
    const QString path = m_assets.at(i - 1).filePath;
    const int side = thumbnailSide();
    const int generation = m_generation;
    QPointer<V2SelectViewController> guard(this);
    QThreadPool::globalInstance()->start([guard, path, side, i, generation] {
        const QImage thumbnail = platform::PhotoLibrary::readThumbnail(path, side);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, thumbnail, i, generation] {
                if (guard && guard->m_generation == generation)
                    guard->thumbnailRead(i, thumbnail);
            },
            Qt::QueuedConnection);
    });
}

void V2SelectViewController::thumbnailRead(int i, const QImage &thumbnail)
{
    m_reading.remove(i);
    platform::ImageView *tile = m_tiles.value(i);
    // A tile scrolled far away meanwhile keeps nothing.
    if (!tile || thumbnail.isNull())
        return;
    m_photoSArr[i] = thumbnail;
    m_imageArray[i - 1] = thumbnail;
    tile->setImage(thumbnail);
}

QList<platform::ImageView *> V2SelectViewController::tiles() const
{
    return m_tiles.values();
}

void V2SelectViewController::tapImage(QWidget *tile)
{
    // One choice at a time: nothing while a photo is read or a screen is on top.
    if (!tile || m_choosing || presentedViewController())
        return;
    const int t = platform::ViewHelpers::tag(tile);
    if (t >= 1) {
        if (t - 1 >= m_assets.size())
            return;
        m_choosing = true;
        QPointer<V2SelectViewController> guard(this);
        platform::PhotoLibrary::requestImage(m_assets.at(t - 1),
                                             platform::PhotoLibrary::fullScreenSize(), this,
                                             [guard](const QImage &picture) {
                                                 if (!guard)
                                                     return;
                                                 guard->m_choosing = false;
                                                 // A photo changed or removed since the roll was
                                                 // read has nothing to crop.
                                                 if (!picture.isNull())
                                                     guard->openCrop(picture, guard);
                                             });
        return;
    }
    if (!ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera))
        return;
    auto *camera = new ImagePickerController(ImagePickerController::SourceType::Camera);
    camera->setDelegate(this);
    presentViewController(camera, true);
}

void V2SelectViewController::openCrop(const QImage &picture, platform::ViewController *presenter)
{
    auto *crop = new ImageCropViewController(picture, ImageCropViewController::CropMode::Circle);
    crop->setDelegate(this);
    m_crop = crop;
    presenter->presentViewController(crop, true);
}

void V2SelectViewController::imagePickerController(ImagePickerController *picker,
                                                   const QImage &originalImage)
{
    // The shutter may answer twice before the crop covers it.
    if (m_crop)
        return;
    openCrop(originalImage, picker);
}

void V2SelectViewController::imagePickerControllerDidCancel(ImagePickerController *picker)
{
    picker->dismissViewController(false);
}

void V2SelectViewController::imageCropViewControllerDidCancelCrop(
    ImageCropViewController *controller)
{
    if (controller != m_crop)
        return;
    m_crop = nullptr;
    dismissViewController(true);
}

void V2SelectViewController::imageCropViewController(ImageCropViewController *controller,
                                                     const QImage &croppedImage)
{
    // One picture per crop, however often its button answers.
    if (controller != m_crop || croppedImage.isNull())
        return;
    m_crop = nullptr;
    // Redrawing a crop of up to 2048 pixels a side takes longer than a frame: it is done on a
    // worker while the spinner shows over the crop screen.
    platform::ProgressHUD::showHUDAddedTo(controller->view(), true);
    const QSizeF size = redrawSize(croppedImage.size(), Screen::portraitSize().width());
    QPointer<V2SelectViewController> guard(this);
    QPointer<ImageCropViewController> crop(controller);
    platform::PendingWork::instance().retain(this);
    QThreadPool::globalInstance()->start([guard, crop, croppedImage, size] {
        const QImage picture = QDV::sizeIMg(croppedImage, size);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, crop, picture] {
                if (crop && crop->isViewLoaded())
                    while (platform::ProgressHUD::hideHUDForView(crop->view(), false)) { }
                if (!guard)
                    return;
                platform::PendingWork::instance().release(guard);
                guard->deliver(picture);
            },
            Qt::QueuedConnection);
    });
}

void V2SelectViewController::deliver(const QImage &picture)
{
    // The back button closed the picker while the picture was redrawn: nothing is handed over.
    if (m_closed)
        return;
    if (m_delegate)
        m_delegate->sendImg(picture);
    QPointer<V2SelectViewController> guard(this);
    dismissViewController(false, [guard] {
        if (guard)
            guard->goBack();
        platform::Application::shared().setStatusBarHidden(false);
    });
}

QSizeF V2SelectViewController::redrawSize(const QSize &cropped, qreal screenWidth)
{
    if (cropped.isEmpty() || screenWidth <= 0)
        return QSizeF(cropped);
    // Single precision, as the factor has always been worked out.
    const float r = float(cropped.width()) / float(screenWidth);
    QSizeF size(cropped.width() * r, cropped.height() * r);
    // A full-resolution camera photo would otherwise be redrawn at tens of thousands of
    // pixels a side, more memory than the phone has; the upload never needs more than this.
    const qreal longer = qMax(size.width(), size.height());
    if (longer > maximumSide)
        size *= maximumSide / longer;
    return size;
}

int V2SelectViewController::thumbnailSide()
{
    return qCeil(Screen::w(kTile) * Screen::scale());
}
