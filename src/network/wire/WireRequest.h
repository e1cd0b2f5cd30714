#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariantMap>

namespace wire {

// A request as the server side reads it: the address with its Base64 query decoded, the
// form body (URL-encoded or multipart) split into fields and files, and the scrambled
// `data` field turned back into its parameters. Both the test server and the demo server
// read requests through it.
class WireRequest
{
public:
    struct FilePart
    {
        QString name;
        QString fileName;
        QByteArray contentType;
        QByteArray content;
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static WireRequest decode(const QByteArray &method, const QByteArray &target,
                              const Headers &headers, const QByteArray &body);

    // The most fields a body is read for: form fields and files together, and apart the
    // values its `data` holds at any depth. Each costs far more than its bytes on the wire
    // (a field of two bytes about a hundred), so a body of many tiny ones is not read at all;
    // the application's forms carry a handful.
    static constexpr qsizetype maxFields = 1000;
    // The most header lines a multipart part's head is read for; the application's parts
    // carry two. A body with a part of more is not read.
    static constexpr qsizetype maxPartHeadLines = 16;

    QByteArray method;
    QByteArray target; // path and query exactly as sent, e.g. "/HomePage/Information/?data=..."
    Headers headers;
    QByteArray body;
    // Whether the connection stays open after the answer: in HTTP/1.1 unless the request
    // says "Connection: close", in HTTP/1.0 only when it says "Connection: keep-alive". The
    // HTTP layer sets it from the request's head.
    bool persistent = true;

    QString path; // without the leading "/", percent-decoded: "HomePage/Information/"
    QByteArray rawQuery; // after "?", as sent
    QString dataParam; // the query's `data` value (Base64), "+" kept as "+"
    QString query; // the decoded query text, e.g. "user_id=0&page=1"; null when none
    QList<QPair<QString, QString>> queryItems; // pairs of the decoded query, in order

    bool isMultipart = false;
    bool malformedBody = false;
    // The body holds more than maxFields fields, or its `data` more values: none is read.
    bool tooManyFields = false;
    // Form text fields, in order. The `data` field stands by its name alone: what it holds is
    // read into `data`, and its text as sent, the size of the body, would cost twice that
    // again as a QString.
    QList<QPair<QString, QString>> fields;
    QList<FilePart> files;
    // The unscrambled `data` field, its UTF-8 bytes; null when absent or not a payload. Kept
    // as bytes: as a QString it would cost twice as much, beside the parameters made of it.
    QByteArray data;
    QVariantMap params; // the JSON object of `data`
    // What the server made of the request before answering it, where it decoded it; never
    // read from the wire.
    QVariantMap prepared;
    bool dataIsObject = false; // `data` is a JSON object, which `params` holds, empty or not

    QByteArray header(const QByteArray &name) const;
    bool hasField(const QString &name) const;
    QString field(const QString &name) const;
    const FilePart *file(const QString &name) const;
    // A value by key from the decoded query, else from the parameters (numbers as text).
    QString arg(const QString &key) const;
    bool hasArg(const QString &key) const;

    // The pieces, usable on their own.
    static QList<QPair<QString, QString>> parseUrlEncoded(const QByteArray &body);
    static QByteArray boundaryOf(const QByteArray &contentType);
    // False when the body is not multipart as the grammar has it (a boundary of 1 to 70 of
    // its characters, each part's head ended by a blank line) or a part's head has more
    // than maxPartHeadLines lines; the parts before the fault are read.
    static bool parseMultipart(const QByteArray &body, const QByteArray &boundary,
                               QList<QPair<QString, QString>> &fields, QList<FilePart> &files);
    static QList<QPair<QString, QString>> splitQuery(const QString &query);
};

} // namespace wire
