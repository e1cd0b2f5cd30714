#pragma once

#include "app/RootViewController.h"
#include "platform/ui/ImageCropViewController.h"
#include "platform/ui/ImageCropViewControllerDelegate.h"
#include "platform/ui/ImagePickerControllerDelegate.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/ScrollView.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QSizeF>

class SelDelegate;

namespace platform {
class ImageView;
} // namespace platform

// The head-picture picker: the camera roll as a three-column grid with a camera tile first,
// newest photo next; a tapped photo, or one taken with the camera, goes through the circular
// crop screen, and the cropped picture, redrawn, goes to the delegate before the picker
// closes. The opener presents it as the root of a navigation controller of its own.
class V2SelectViewController
    : public RootViewController
    , public platform::ImagePickerControllerDelegate
    , public platform::ImageCropViewControllerDelegate
{
    Q_OBJECT
public:
    explicit V2SelectViewController(QObject *parent = nullptr);
    ~V2SelectViewController() override;

    void setDelegate(SelDelegate *delegate) { m_delegate = delegate; }
    SelDelegate *delegate() const { return m_delegate; }

    // The photo library the picker reads, shared by the whole process.
    static platform::PhotoLibrary &defaultAssetsLibrary();

    // Closes the picker without handing anything over.
    void goBack();
    // Reads the camera roll; the grid follows once every thumbnail is in.
    void getPhotos();
    // Turns the collected roll newest first and builds the grid.
    void allPhotosCollected(const QList<QImage> &imageArray);
    // A tap on a tile: the camera for tag 0, else the crop of that photo.
    void tapImage(QWidget *tile);

    // The photos, newest first once the grid is built, and their thumbnails in that order;
    // only thumbnails near the rows in sight are kept, the others are null.
    const QList<platform::PhotoAsset> &assets() const { return m_assets; }
    const QList<QImage> &imageArray() const { return m_imageArray; }
    // What the grid shows: the camera tile's picture, then the thumbnails (null as above).
    const QList<QImage> &photoSArr() const { return m_photoSArr; }
    // The grid (null until the roll was read) and its tiles by tag. Tiles exist for the rows
    // in sight and a screen's rows either side; a long roll has none for the rest.
    platform::ScrollView *gridView() const { return m_grid; }
    QList<platform::ImageView *> tiles() const;
    // How many thumbnails the first reading of the roll keeps: three screens of tiles.
    static int keptTiles();
    // The crop screen on show, if any.
    platform::ImageCropViewController *cropViewController() const { return m_crop; }

    // The size a cropped picture of `cropped` pixels is redrawn at: scaled by its width over
    // the screen's width in points, and then, when its longer side would pass maximumSide,
    // fitted into maximumSide with its proportions kept.
    static QSizeF redrawSize(const QSize &cropped, qreal screenWidth);
    static constexpr int maximumSide = 2048;
    // The thumbnail side in pixels: a tile's side in points at the screen's scale.
    static int thumbnailSide();

    void imagePickerController(platform::ImagePickerController *picker,
                               const QImage &originalImage) override;
    void imagePickerControllerDidCancel(platform::ImagePickerController *picker) override;
    void
    imageCropViewControllerDidCancelCrop(platform::ImageCropViewController *controller) override;
    void imageCropViewController(platform::ImageCropViewController *controller,
                                 const QImage &croppedImage) override;

protected:
    void viewDidLoad() override;

private:
    void setNav();
    void openCrop(const QImage &picture, platform::ViewController *presenter);
    // Makes the tiles near the rows in sight, drops the far ones and their thumbnails.
    void layoutTiles();
    void makeTile(int tag);
    // Decodes a tile's thumbnail on a worker.
    void readThumbnail(int tag);
    void thumbnailRead(int tag, const QImage &thumbnail);
    // The redrawn picture is back on the GUI thread: to the delegate, then the picker closes.
    void deliver(const QImage &picture);

    SelDelegate *m_delegate = nullptr;
    QList<platform::PhotoAsset> m_assets;
    QList<QImage> m_imageArray;
    QList<QImage> m_photoSArr;
    QPointer<platform::ScrollView> m_grid;
    // The tiles made, by tag, and the thumbnails being decoded; the generation tells a
    // decode meant for an earlier grid.
    QMap<int, platform::ImageView *> m_tiles;
    QSet<int> m_reading;
    int m_generation = 0;
    QPointer<platform::ImageCropViewController> m_crop;
    // A tapped photo is being decoded; further taps wait for it.
    bool m_choosing = false;
    // The picker was closed; a picture still being redrawn is not handed over.
    bool m_closed = false;
};
