#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QWidget;

// Loads a picture from an address, keeps a PNG copy of it in the cache folder and puts it
// into a button or a view with a 0.5-second transition, changed on the way as the options
// ask (grey, darkened, framed, fitted or filled). The download runs in the background with a
// time-out and a size cap; an address that gives no picture (an HTML page, an error) stores
// and shows nothing. One shared instance.
//
// Options of cacheImage(): "url" (text or QUrl), "uibtton" (a platform::Button),
// "imageView" (a platform::ImageView or any platform::View), and the switches "propic",
// "propicfit", "hecheng", "mohu2", "mohu1", "mohu", "fill" (on when a non-empty text) and
// "type" (read as a boolean: grey).
class ImageCacher : public QObject
{
    Q_OBJECT
public:
    static ImageCacher &defaultCacher();

    static constexpr int transitionMs = 500;
    static constexpr int timeoutMs = 15000; // without progress
    static constexpr qint64 maxBytes = 16ll * 1024 * 1024;

    QString type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    void setFade() { m_type = QStringLiteral("fade"); }
    void setCube() { m_type = QStringLiteral("cube"); }
    void setFlip() { m_type = QStringLiteral("oglFlip"); }

    void cacheImage(const QVariantMap &options);

    // The folder of the PNG copies and the file of one address ("cachedImage-%u").
    static QString cacheFolder();
    static QString cacheFileFor(const QString &url);

Q_SIGNALS:
    // A call ended: shown (and stored) or not.
    void finished(const QString &url, bool shown);

private:
    ImageCacher();
    void decoded(const QVariantMap &options, const QImage &picture);
    void show(const QVariantMap &options, const QImage &picture);

    QString m_type = QStringLiteral("oglFlip");
};
