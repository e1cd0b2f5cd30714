#pragma once

#include "HttpRequest.h"

#include <QVariant>

// A POST request carrying text fields and file parts. Without a file part the body is
// URL-encoded; with one it is a multipart form, text fields first, then the files in the
// order they were given. A file that cannot be read fails the request before anything is
// sent, instead of sending a form without it.
class FormDataRequest : public HttpRequest
{
    Q_OBJECT
public:
    explicit FormDataRequest(const QUrl &url, QObject *parent = nullptr);

    struct FilePart
    {
        QString path; // empty for a part given as bytes
        QString key;
        QByteArray data;
        QString fileName;
        QByteArray contentType;
    };

    // Sets a text field, replacing an earlier one of the same name but keeping its place.
    void setPostValue(const QString &key, const QVariant &value);
    // Sets a file part, replacing earlier parts of the same name.
    void setFile(const QString &path, const QString &key);
    // Adds a file part; several parts may share a name.
    void addFile(const QString &path, const QString &key);
    // Adds a file part made of bytes in memory.
    void addData(const QByteArray &data, const QString &fileName, const QByteArray &contentType,
                 const QString &key);

    QList<QPair<QString, QString>> postData() const { return m_fields; }
    QList<FilePart> fileData() const { return m_files; }

    // Field values as the server reads them: a text unchanged, a number as its decimal
    // text, a boolean as "1" or "0".
    static QString textOf(const QVariant &value);
    // Every byte but ASCII letters, digits, "-", "." and "_" percent-escaped.
    static QByteArray escape(const QString &text);
    static QByteArray urlEncodedBody(const QList<QPair<QString, QString>> &fields);

protected:
    void prepareBody(BodyReady ready) override;

private:
    QList<QPair<QString, QString>> m_fields;
    QList<FilePart> m_files;
};
