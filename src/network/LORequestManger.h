#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

// A second, small way of making HTTP calls beside the network manager: a form POST, a GET
// and an image upload to its own base address, each answered with the reply parsed as JSON
// or with the failed operation and its error. It knows nothing of the payload scrambling,
// the reply envelope or the error log. Exactly one of the two blocks runs per call, on the
// GUI thread.
class LORequestManger
{
public:
    // The failed request as far as it got: the server's answer, if any.
    struct Operation
    {
        QUrl url;
        bool hasResponse = false; // the server answered (any status)
        int statusCode = 0;
        QByteArray responseData;
        QVariant responseObject; // the answer read as JSON, when it could be
    };
    using Success = std::function<void(const QVariant &responseObject)>;
    using Failure = std::function<void(const Operation &operation, const QString &error)>;

    // A text beginning with "http" is used as it is; any other is appended to the base
    // address, so a path begins with "/".
    static void POST(const QString &URLString, const QVariantMap &params, Success success,
                     Failure failure);
    static void GET(const QString &URLString, Success success, Failure failure);
    // Always appended to the base address. The image goes as "img", "head.jpg", JPEG at
    // quality 0.1; a null image fails at once.
    static void UPLOADIMAGE(const QString &URLString, const QVariantMap &params,
                            const QImage &uploadImage, Success success, Failure failure);

    void downloadWithSongUrl(const QString &urlStr);

    static QUrl addressFor(const QString &URLString);
    // Requests of this manager waiting or running now.
    static int runningCount();
    static constexpr int timeOutSeconds = 30;
};
