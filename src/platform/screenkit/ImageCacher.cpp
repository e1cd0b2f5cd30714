/*
 * Loads a picture from a file or HTTP address and puts it on the button or view named in the
 * options map. cacheImage() gets the bytes, a pool thread decodes them and writes a PNG copy to
 * the cache folder, and a call queued to the application's thread runs decoded(), which shows the
 * picture and emits finished. The map is copied along the whole way, so each request keeps its own
 * target and flags. Widgets are touched only in that last, queued step.
 */
#include "ImageCacher.h"

#include "Blur.h"
#include "ImageQDV.h"
#include "Touxiang.h"
#include "common/QDV.h"
#include "network/HttpFetch.h"
#include "platform/core/Paths.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QThreadPool>
#include <QUrl>

using platform::ContentMode;

namespace {

// An option is on when its value reads as non-empty text, so "0" and a boolean false (text
// "false") count as on too; leave the key out to switch it off.
bool on(const QVariantMap &options, const char *key)
{
    return !options.value(QLatin1String(key)).toString().isEmpty();
}

QString urlText(const QVariant &value)
{
    if (value.canConvert<QUrl>() && value.typeId() == QMetaType::QUrl)
        return value.toUrl().toString();
    return value.toString();
}

// A stable 32-bit hash of the address text (FNV-1a over its UTF-8 bytes).
quint32 addressHash(const QString &url)
{
    quint32 hash = 2166136261u;
    for (const char byte : url.toUtf8()) {
        // The cast keeps bytes above 127 from being sign-extended where char is signed, which
        // would flip the upper 24 bits and change the file name from one platform to another.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

// The old look of a view slides (or fades) away over the new one, as the phone's layer
// transitions do, and removes itself.
void runTransition(QWidget *view, const QString &type)
{
    // Must run before the new picture is set, since it grabs the view as it looks now. A type
    // other than "fade" slides.
    if (!view || view->size().isEmpty())
        return;
    view->setProperty("transtionKey", type);
    auto *snapshot = new QWidget(view);
    snapshot->setObjectName("transition");
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Grabbed while the snapshot is still hidden, so the snapshot does not appear in its own
    // picture.
    const QPixmap old = view->grab();
    snapshot->setGeometry(view->rect());
    snapshot->setAutoFillBackground(true);
    QPalette palette;
    palette.setBrush(QPalette::Window, old);
    snapshot->setPalette(palette);
    snapshot->show();
    snapshot->raise();
    auto *effect = new QGraphicsOpacityEffect(snapshot);
    snapshot->setGraphicsEffect(effect);
    QPointer<QWidget> guard(snapshot);
    const bool fade = type == QLatin1String("fade");
    const int width = view->width();
    // With a width of 200, t = 0.25 puts the snapshot at x = -50 with opacity 0.75; a fade changes
    // the opacity alone. The snapshot is a child of the view and owns the effect, so the one guard
    // covers both when the view goes away mid-way.
    platform::Animation::start(
        snapshot, ImageCacher::transitionMs,
        [guard, effect, fade, width](qreal t) {
            if (!guard)
                return;
            effect->setOpacity(1 - t);
            if (!fade)
                guard->move(-qRound(width * t), 0);
        },
        [guard] {
            if (guard)
                guard->deleteLater();
        });
}

} // namespace

ImageCacher &ImageCacher::defaultCacher()
{
    static ImageCacher *cacher = new ImageCacher;
    return *cacher;
}

ImageCacher::ImageCacher() = default;

QString ImageCacher::cacheFolder()
{
    return platform::Paths::caches() + QStringLiteral("/com.velmora.ImageCacher");
}

QString ImageCacher::cacheFileFor(const QString &url)
{
    return cacheFolder() + QStringLiteral("/cachedImage-%1").arg(addressHash(url));
}

void ImageCacher::cacheImage(const QVariantMap &options)
{
    const QString url = urlText(options.value(QStringLiteral("url")));
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    QPointer<ImageCacher> self(this);
    // The common second half for both sources. Empty data means the read or the download gave
    // nothing; it still goes through here as a null picture, so that the request ends in
    // finished(url, false).
    auto work = [self, options, url](const QByteArray &data) {
        const QString file = cacheFileFor(url);
        const QString folder = cacheFolder();
        QThreadPool::globalInstance()->start([self, options, data, file, folder] {
            QImage picture;
            if (!data.isEmpty())
                picture = QImage::fromData(data);
            if (!picture.isNull()) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                // Stored as PNG whatever format came in. A failure to encode or write is passed
                // over: the picture is shown all the same.
                if (picture.save(&buffer, "PNG")) {
                    qDebug("%s", qPrintable(folder));
                    QDir().mkpath(folder);
                    // QSaveFile replaces the target only on commit(), so a reader never meets a
                    // half-written picture, even when the same address is loaded twice at once.
                    QSaveFile out(file);
                    if (out.open(QIODevice::WriteOnly)) {
                        out.write(png);
                        out.commit();
                    }
                }
            }
            // Back to the application's thread, as widgets may not be touched from the pool; the
            // cacher may be gone by then, hence the check inside.
            QMetaObject::invokeMethod(
                qApp,
                [self, options, picture] {
                    if (self)
                        self->decoded(options, picture);
                },
                Qt::QueuedConnection);
        });
    };
    if (scheme == QLatin1String("file")) {
        const QString path = parsed.toLocalFile();
        QThreadPool::globalInstance()->start([work, path] {
            QFile in(path);
            work(in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray());
        });
        return;
    }
    // An empty address ends here too. The signal is emitted before cacheImage() returns, so a
    // listener has to be connected before the call.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        Q_EMIT finished(url, false);
        return;
    }
    HttpFetch::Options fetch;
    fetch.timeoutMs = timeoutMs;
    fetch.maxBytes = maxBytes;
    HttpFetch::get(url, fetch, this,
                   [work](const HttpFetch::Result &result) { work(result.body); });
}

void ImageCacher::decoded(const QVariantMap &options, const QImage &picture)
{
    const QString url = urlText(options.value(QStringLiteral("url")));
    if (picture.isNull()) {
        Q_EMIT finished(url, false);
        return;
    }
    show(options, picture);
    // True says the picture was decoded; it is emitted even if show() found nothing to put it on.
    Q_EMIT finished(url, true);
}

void ImageCacher::show(const QVariantMap &options, const QImage &picture)
{
    const bool grey = QDV::boolValue(options.value(QStringLiteral("type")));
    auto *button = qobject_cast<platform::Button *>(
        options.value(QStringLiteral("uibtton")).value<QObject *>());
    // A button wins over an "imageView" given in the same map, and takes the picture as it is,
    // without grey or the other flags.
    if (button) {
        runTransition(button, m_type);
        button->setImage(picture, platform::Button::Normal);
        return;
    }
    auto *view
        = qobject_cast<QWidget *>(options.value(QStringLiteral("imageView")).value<QObject *>());
    if (!view)
        return;
    runTransition(view, m_type);
    if (auto *imageView = qobject_cast<platform::ImageView *>(view)) {
        if (on(options, "propic")) {
            imageView->setClipsToBounds(true);
            imageView->setContentMode(ContentMode::ScaleAspectFill);
        }
        // Checked after "propic", so with both on the picture is fitted, not filled.
        if (on(options, "propicfit")) {
            imageView->setClipsToBounds(true);
            imageView->setContentMode(ContentMode::ScaleAspectFit);
        }
        // Leaves before the background is cleared and before grey is applied, so "type" has no
        // effect on a picture made this way.
        if (on(options, "hecheng")) {
            imageView->setClipsToBounds(true);
            imageView->setContentMode(ContentMode::ScaleAspectFit);
            imageView->setImage(Touxiang::heCheng(picture));
            return;
        }
        imageView->setBackgroundColor(Qt::transparent);
        imageView->setImage(grey ? QDV::grayscale(picture, 1) : picture);
        return;
    }
    auto *plain = qobject_cast<platform::View *>(view);
    if (!plain)
        return;
    // The first key that is on decides, so "mohu2" beats "mohu1", "mohu" and "fill". Grey is
    // applied only in the last branch, where none of them is on.
    if (on(options, "mohu2")) {
        plain->setContents(Blur::blurredImage(picture, 5), ContentMode::ScaleAspectFill);
        plain->setClipsToBounds(true);
    } else if (on(options, "mohu1")) {
        plain->setContents(Blur::blurredImage(picture, 70), ContentMode::ScaleToFill);
        plain->setClipsToBounds(true);
    } else if (on(options, "mohu")) {
        plain->setContents(Blur::blurredImage(picture, 70), ContentMode::ScaleAspectFill);
        plain->setClipsToBounds(true);
    } else if (on(options, "fill")) {
        plain->setContents(picture, ContentMode::ScaleAspectFill);
        plain->setClipsToBounds(true);
    } else {
        plain->setBackgroundPattern(grey ? QDV::grayscale(picture, 1) : picture);
    }
}
