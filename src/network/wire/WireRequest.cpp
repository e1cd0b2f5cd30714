#include "WireRequest.h"

#include "common/QDV.h"

#include <QJsonArray>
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

// The non-empty pairs of a URL-encoded body, counted up to one past `limit`.
qsizetype countPairs(const QByteArray &body, qsizetype limit)
{
    qsizetype pairs = 0;
    for (qsizetype from = 0; from < body.size() && pairs <= limit;) {
        qsizetype end = body.indexOf('&', from);
        if (end < 0)
            end = body.size();
        if (end > from)
            ++pairs;
        from = end + 1;
    }
    return pairs;
}

// The parts of a multipart body, counted up to one past `limit` by the delimiters that
// begin one (the closing delimiter counted too, which a bound of a thousand does not feel).
qsizetype countParts(const QByteArray &body, const QByteArray &boundary, qsizetype limit)
{
    if (boundary.isEmpty())
        return 0;
    const QByteArray delimiter = "--" + boundary;
    qsizetype parts = 0;
    for (qsizetype at = body.indexOf(delimiter); at >= 0 && parts <= limit;
         at = body.indexOf(delimiter, at + delimiter.size()))
        ++parts;
    return parts;
}

// Whether JSON `text` surely holds more than `limit` values: each comma outside its strings
// parts two of them. Read before the text is parsed, which costs far more than the text.
bool surelyMoreValues(const QString &text, qsizetype limit)
{
    qsizetype commas = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size() && commas < limit; ++i) {
        const QChar c = text.at(i);
        if (inString && c == u'\\')
            ++i;
        else if (c == u'"')
            inString = !inString;
        else if (!inString && c == u',')
            ++commas;
    }
    return commas >= limit;
}

// What is left of `left` once the values of `value` (its members and elements at any depth,
// itself not counted) are taken from it; negative when they are more.
qsizetype valuesLeft(const QJsonValue &value, qsizetype left)
{
    const auto take = [&left](const QJsonValue &member) {
        left = valuesLeft(member, left - 1);
        return left >= 0;
    };
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end() && take(it.value());)
            ++it;
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end() && take(*it);)
            ++it;
    }
    return left;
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

    // Counted before anything is split: the count costs no memory.
    const QByteArray type = r.header("Content-Type");
    r.isMultipart = type.toLower().startsWith("multipart/form-data");
    const QByteArray boundary = r.isMultipart ? boundaryOf(type) : QByteArray();
    r.tooManyFields
        = (r.isMultipart ? countParts(body, boundary, maxFields) : countPairs(body, maxFields))
        > maxFields;
    if (r.tooManyFields)
        return r;
    if (r.isMultipart)
        r.malformedBody = !parseMultipart(body, boundary, r.fields, r.files);
    else if (!body.isEmpty())
        r.fields = parseUrlEncoded(body);

    if (r.hasField(QStringLiteral("data"))) {
        r.data = QDV::jiemi(r.field(QStringLiteral("data")));
        if (!r.data.isNull()) {
            // A parsed value costs many times its bytes, and a map entry more: counted
            // roughly before the parse, exactly after it.
            r.tooManyFields = surelyMoreValues(r.data, maxFields);
            const QJsonDocument doc
                = r.tooManyFields ? QJsonDocument() : QJsonDocument::fromJson(r.data.toUtf8());
            r.tooManyFields
                = r.tooManyFields || (doc.isObject() && valuesLeft(doc.object(), maxFields) < 0);
            if (r.tooManyFields) {
                r.fields.clear();
                r.files.clear();
                r.data.clear();
            } else if (doc.isObject()) {
                r.params = doc.object().toVariantMap();
            }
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
    // Walked in place: no list of every pair's bytes beside the fields.
    QList<QPair<QString, QString>> fields;
    for (qsizetype from = 0; from < body.size();) {
        qsizetype end = body.indexOf('&', from);
        if (end < 0)
            end = body.size();
        const QByteArrayView pair = QByteArrayView(body).sliced(from, end - from);
        from = end + 1;
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            fields.append({formDecode(pair.toByteArray()), QString()});
        else
            fields.append({formDecode(pair.first(eq).toByteArray()),
                           formDecode(pair.sliced(eq + 1).toByteArray())});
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
