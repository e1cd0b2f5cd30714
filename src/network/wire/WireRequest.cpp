#include "WireRequest.h"

#include "common/QDV.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace wire {

namespace {

QString formDecode(QByteArray bytes)
{
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

// The value of a parameter inside a Content-Disposition line: name="x" or name=x.
QString dispositionParam(const QByteArray &line, const QByteArray &key)
{
    const QByteArray lower = line.toLower();
    qsizetype at = 0;
    while ((at = lower.indexOf(key + '=', at)) >= 0) {
        // Skip "filename=" when asked for "name=".
        if (at > 0 && QChar::isLetter(uchar(lower.at(at - 1)))) {
            at += key.size();
            continue;
        }
        qsizetype i = at + key.size() + 1;
        QByteArray value;
        if (i < line.size() && line.at(i) == '"') {
            ++i;
            while (i < line.size() && line.at(i) != '"') {
                if (line.at(i) == '\\' && i + 1 < line.size())
                    ++i;
                value += line.at(i++);
            }
        } else {
            while (i < line.size() && line.at(i) != ';')
                value += line.at(i++);
            value = value.trimmed();
        }
        return QString::fromUtf8(value);
    }
    return {};
}

QString textOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

} // namespace

WireRequest WireRequest::decode(const QByteArray &method, const QByteArray &target,
                                const Headers &headers, const QByteArray &body)
{
    WireRequest r;
    r.method = method;
    r.target = target;
    r.headers = headers;
    r.body = body;

    const qsizetype q = target.indexOf('?');
    QByteArray rawPath = q >= 0 ? target.left(q) : target;
    r.rawQuery = q >= 0 ? target.mid(q + 1) : QByteArray();
    if (rawPath.startsWith('/'))
        rawPath.remove(0, 1);
    r.path = QString::fromUtf8(QByteArray::fromPercentEncoding(rawPath));

    for (const QByteArray &pair : r.rawQuery.split('&')) {
        if (!pair.startsWith("data="))
            continue;
        // The Base64 travels unescaped; an escaped one is read too, but "+" stays "+".
        r.dataParam = QString::fromLatin1(QByteArray::fromPercentEncoding(pair.mid(5)));
        r.query = QDV::decodedStr(r.dataParam);
        if (!r.query.isNull())
            r.queryItems = splitQuery(r.query);
        break;
    }

    const QByteArray type = r.header("Content-Type");
    if (type.toLower().startsWith("multipart/form-data")) {
        r.isMultipart = true;
        r.malformedBody = !parseMultipart(body, boundaryOf(type), r.fields, r.files);
    } else if (!body.isEmpty()) {
        r.fields = parseUrlEncoded(body);
    }

    if (r.hasField(QStringLiteral("data"))) {
        r.data = QDV::jiemi(r.field(QStringLiteral("data")));
        if (!r.data.isNull()) {
            const QJsonDocument doc = QJsonDocument::fromJson(r.data.toUtf8());
            if (doc.isObject())
                r.params = doc.object().toVariantMap();
        }
    }
    return r;
}

QByteArray WireRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool WireRequest::hasField(const QString &name) const
{
    for (const auto &f : fields) {
        if (f.first == name)
            return true;
    }
    return false;
}

QString WireRequest::field(const QString &name) const
{
    for (const auto &f : fields) {
        if (f.first == name)
            return f.second;
    }
    return {};
}

const WireRequest::FilePart *WireRequest::file(const QString &name) const
{
    for (const auto &f : files) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

QString WireRequest::arg(const QString &key) const
{
    for (const auto &item : queryItems) {
        if (item.first == key)
            return item.second;
    }
    return textOf(params.value(key));
}

bool WireRequest::hasArg(const QString &key) const
{
    for (const auto &item : queryItems) {
        if (item.first == key)
            return true;
    }
    return params.contains(key);
}

QList<QPair<QString, QString>> WireRequest::parseUrlEncoded(const QByteArray &body)
{
    QList<QPair<QString, QString>> fields;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            fields.append({formDecode(pair), QString()});
        else
            fields.append({formDecode(pair.left(eq)), formDecode(pair.mid(eq + 1))});
    }
    return fields;
}

QByteArray WireRequest::boundaryOf(const QByteArray &contentType)
{
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        if (p.toLower().startsWith("boundary=")) {
            QByteArray b = p.mid(9);
            if (b.size() >= 2 && b.startsWith('"') && b.endsWith('"'))
                b = b.mid(1, b.size() - 2);
            return b;
        }
    }
    return {};
}

bool WireRequest::parseMultipart(const QByteArray &body, const QByteArray &boundary,
                                 QList<QPair<QString, QString>> &fields, QList<FilePart> &files)
{
    if (boundary.isEmpty())
        return false;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return false;
    for (;;) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return true; // the closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return false;
        pos += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0)
            return false;
        const QList<QByteArray> lines = body.mid(pos, headersEnd - pos).split('\n');
        const qsizetype contentStart = headersEnd + 4;
        const qsizetype next = body.indexOf("\r\n" + delimiter, contentStart);
        if (next < 0)
            return false;
        const QByteArray content = body.mid(contentStart, next - contentStart);

        QString name;
        QString fileName;
        bool hasFileName = false;
        QByteArray type;
        for (QByteArray line : lines) {
            line = line.trimmed();
            const QByteArray lower = line.toLower();
            if (lower.startsWith("content-disposition:")) {
                name = dispositionParam(line, "name");
                hasFileName = lower.contains("filename=");
                fileName = dispositionParam(line, "filename");
            } else if (lower.startsWith("content-type:")) {
                type = line.mid(13).trimmed();
            }
        }
        if (hasFileName)
            files.append({name, fileName, type, content});
        else
            fields.append({name, QString::fromUtf8(content)});
        pos = next + 2;
    }
}

QList<QPair<QString, QString>> WireRequest::splitQuery(const QString &query)
{
    QList<QPair<QString, QString>> items;
    for (const QString &pair : query.split('&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            items.append({pair, QString()});
        else
            items.append({pair.left(eq), pair.mid(eq + 1)});
    }
    return items;
}

} // namespace wire
