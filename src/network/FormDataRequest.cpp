/*
 * Collects text fields and file parts, then turns them into a request body when prepareBody() is
 * called. Without files the body is built at once on the calling thread. With files, copies of
 * both lists go to a pool thread, buildMultipart() assembles the form there, and the result is
 * queued back to the application's thread, where the body is set before the ready callback runs.
 */
#include "FormDataRequest.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QThreadPool>
#include <QUuid>

namespace {

// Carries the outcome from the worker; when ok is false, body may hold a half-built form and must
// not be sent.
struct BuiltBody
{
    bool ok = true;
    QString error;
    QByteArray body;
};

// Keeps a name inside its quoted header value: a bare quote would end the value and a line break
// the header. Backslashes are doubled first, otherwise those added before quotes would be doubled
// too.
QByteArray quoted(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('\\', "\\\\");
    bytes.replace('"', "\\\"");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return '"' + bytes + '"';
}

BuiltBody buildMultipart(const QList<QPair<QString, QString>> &fields,
                         const QList<FormDataRequest::FilePart> &files, const QByteArray &boundary)
{
    BuiltBody built;
    // The leading line break belongs to the delimiter, not to the part before it, so a part's
    // bytes are kept exactly. The opening boundary is written without one, which is why nextPart()
    // adds nothing for the first part.
    const QByteArray separator = "\r\n--" + boundary + "\r\n";
    QByteArray &body = built.body;
    body += "--" + boundary + "\r\n";
    bool first = true;
    auto nextPart = [&] {
        if (!first)
            body += separator;
        first = false;
    };
    for (const auto &field : fields) {
        nextPart();
        body += "Content-Disposition: form-data; name=" + quoted(field.first) + "\r\n\r\n";
        body += field.second.toUtf8();
    }
    const QMimeDatabase mimes;
    for (const auto &part : files) {
        // A part counts as bytes only if it has a file name and no path; with neither, it falls
        // through to the check below and fails the build.
        if (part.path.isEmpty() && !part.fileName.isEmpty()) {
            nextPart();
            body += "Content-Disposition: form-data; name=" + quoted(part.key)
                + "; filename=" + quoted(part.fileName) + "\r\n";
            body += "Content-Type: " + part.contentType + "\r\n\r\n";
            body += part.data;
            continue;
        }
        QFile file(part.path);
        // The isFile() test turns away directories and missing paths before an open is tried.
        if (part.path.isEmpty() || !QFileInfo(part.path).isFile()
            || !file.open(QIODevice::ReadOnly)) {
            built.ok = false;
            built.error = QStringLiteral("cannot read file %1").arg(part.path);
            return built;
        }
        const QByteArray content = file.readAll();
        // readAll() returns whatever it got before an error, so without this check a cut-off file
        // would be sent as if complete.
        if (file.error() != QFileDevice::NoError) {
            built.ok = false;
            built.error = QStringLiteral("cannot read file %1").arg(part.path);
            return built;
        }
        const QString fileName = QFileInfo(part.path).fileName();
        // Only the name decides the type, as the server expects; an unknown ending gets the
        // generic type.
        const QList<QMimeType> types = mimes.mimeTypesForFileName(fileName);
        const QByteArray type = types.isEmpty() ? QByteArray("application/octet-stream")
                                                : types.first().name().toUtf8();
        nextPart();
        body += "Content-Disposition: form-data; name=" + quoted(part.key)
            + "; filename=" + quoted(fileName) + "\r\n";
        body += "Content-Type: " + type + "\r\n\r\n";
        body += content;
    }
    body += "\r\n--" + boundary + "--\r\n";
    return built;
}

} // namespace

FormDataRequest::FormDataRequest(const QUrl &url, QObject *parent)
    : HttpRequest(url, parent)
{
    setRequestMethod("POST");
}

void FormDataRequest::setPostValue(const QString &key, const QVariant &value)
{
    const QString text = textOf(value);
    for (auto &field : m_fields) {
        if (field.first == key) {
            field.second = text;
            return;
        }
    }
    m_fields.append({key, text});
}

void FormDataRequest::setFile(const QString &path, const QString &key)
{
    // The new part goes to the end of the list, so unlike a replaced text field it loses its
    // place. Parts added as bytes under the same key are removed as well.
    m_files.removeIf([&key](const FilePart &p) { return p.key == key; });
    m_files.append({path, key, {}, {}, {}});
}

void FormDataRequest::addFile(const QString &path, const QString &key)
{
    m_files.append({path, key, {}, {}, {}});
}

void FormDataRequest::addData(const QByteArray &data, const QString &fileName,
                              const QByteArray &contentType, const QString &key)
{
    m_files.append({QString(), key, data, fileName, contentType});
}

QString FormDataRequest::textOf(const QVariant &value)
{
    // QVariant would turn a boolean into "true" or "false", so it is handled before the general
    // conversion.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

namespace {

// Appends `text` as UTF-8 with every byte but ASCII letters, digits, "-", "." and "_"
// percent-escaped. QUrl::toPercentEncoding keeps "~", which the server expects escaped, and
// is several times slower on the long scrambled values every POST carries.
void appendEscaped(QByteArray &out, const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    const qsizetype start = out.size();
    // Room for the worst case, three bytes for each input byte, is taken once and cut back at the
    // end: "a b" reserves 9 bytes and keeps the 5 of "a%20b".
    out.resize(start + utf8.size() * 3);
    char *dst = out.data() + start;
    for (const char c : utf8) {
        // Plain char may be signed, and a negative value would index outside the hex table. As
        // unsigned, byte 0xC3 gives 12 and 3, written as "%C3".
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-'
            || b == '.' || b == '_') {
            *dst++ = char(b);
        } else {
            *dst++ = '%';
            *dst++ = hex[b >> 4];
            *dst++ = hex[b & 0xF];
        }
    }
    out.resize(dst - out.constData());
}

} // namespace

QByteArray FormDataRequest::escape(const QString &text)
{
    QByteArray out;
    appendEscaped(out, text);
    return out;
}

QByteArray FormDataRequest::urlEncodedBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &field : fields) {
        // The "=" of an earlier field makes the body non-empty even if its key and value are
        // empty, so the separator is not missed.
        if (!body.isEmpty())
            body += '&';
        appendEscaped(body, field.first);
        body += '=';
        appendEscaped(body, field.second);
    }
    return body;
}

void FormDataRequest::prepareBody(BodyReady ready)
{
    if (m_files.isEmpty()) {
        setBody(urlEncodedBody(m_fields),
                QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8"));
        // Here the callback runs before prepareBody() returns, while with files it runs later from
        // the event loop; callers must cope with both.
        ready(true, {});
        return;
    }
    // A fresh UUID makes it practically impossible for a file's content to contain the boundary.
    // The same value must reach both the body and the content type.
    const QByteArray boundary
        = "0xVeLmOrAbOuNdArY-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    // Files are read on a worker so a large picture never stalls the screen; the result is
    // handed back on this object's thread.
    QPointer<FormDataRequest> self(this);
    // The worker gets its own copies, so fields or files changed after this point neither race
    // with it nor reach this body.
    const auto fields = m_fields;
    const auto files = m_files;
    QThreadPool::globalInstance()->start([self, fields, files, boundary, ready] {
        BuiltBody built = buildMultipart(fields, files, boundary);
        // The application object receives the call because the request may be deleted meanwhile.
        // The guard is tested only once back on that thread; if the request is gone, ready is not
        // called.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, built = std::move(built), boundary, ready] {
                if (!self)
                    return;
                if (built.ok)
                    self->setBody(built.body,
                                  "multipart/form-data; charset=utf-8; boundary=" + boundary);
                ready(built.ok, built.error);
            },
            Qt::QueuedConnection);
    });
}
