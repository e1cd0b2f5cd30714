#include "WireRequest.h"

#include "common/QDV.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <optional>

namespace wire {

namespace {

// A form's bytes with "+" read as a space and "%" escapes decoded, where they lie, as
// QByteArray::fromPercentEncoding reads them: a "%" within the last two bytes stays as it
// is, and the two bytes after any other are read as hex digits.
void formDecodeInPlace(QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'  ? c - 'a' + 10
            : c >= 'A' && c <= 'F'  ? c - 'A' + 10
                                    : int(c);
    };
    const auto plain = [](char c) {
        return c == '+' ? ' ' : c;
    };
    char *out = bytes.data();
    const char *in = out;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (in[i] == '%' && i + 2 < size) {
            *out++ = char((hex(plain(in[i + 1])) << 4) | hex(plain(in[i + 2])));
            i += 2;
        } else {
            *out++ = plain(in[i]);
        }
    }
    bytes.truncate(out - bytes.constData());
}

QString formDecode(QByteArray bytes)
{
    formDecodeInPlace(bytes);
    return QString::fromUtf8(bytes);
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

// Whether `boundary` is one the multipart grammar allows: 1 to 70 of its characters, the
// last not a space. Its length bounds what a delimiter costs to look for, and it holds no line
// break, which keeps the search for it linear.
bool isBoundary(QByteArrayView boundary)
{
    static constexpr char others[] = "'()+_,-./:=? ";
    return !boundary.isEmpty() && boundary.size() <= 70 && boundary.back() != ' '
        && std::all_of(boundary.begin(), boundary.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                   || std::strchr(others, c) != nullptr;
           });
}

bool startsWithAt(QByteArrayView text, qsizetype at, QByteArrayView prefix)
{
    return at <= text.size() && text.sliced(at).startsWith(prefix);
}

bool startsWithNoCase(QByteArrayView line, QByteArrayView prefix)
{
    return line.size() >= prefix.size()
        && qstrnicmp(line.data(), prefix.data(), size_t(prefix.size())) == 0;
}

// The next "\r\n--" + boundary from `from` on, -1 when none. A near miss is stepped over
// whole, for no delimiter can begin inside it: each byte is looked at about once, however
// long the boundary.
qsizetype findDelimiter(QByteArrayView body, qsizetype from, QByteArrayView boundary)
{
    for (;;) {
        const qsizetype at = body.indexOf("\r\n--", from);
        if (at < 0)
            return -1;
        const qsizetype start = at + 4;
        qsizetype same = 0;
        while (same < boundary.size() && start + same < body.size()
               && body[start + same] == boundary[same])
            ++same;
        if (same == boundary.size())
            return at;
        from = start + same;
    }
}

// Walks the parts of a multipart body in place, giving `take` each part's header lines
// (without their line ends) and content, until it returns false. False when the body is
// not one the grammar allows, or a part's head has more than maxPartHeadLines lines.
template<typename Take> bool walkParts(QByteArrayView body, QByteArrayView boundary, Take take)
{
    if (!isBoundary(boundary))
        return false;
    // The first delimiter opens the body or a line after its preamble.
    qsizetype pos = 0;
    if (!body.startsWith("--") || !startsWithAt(body, 2, boundary)) {
        pos = findDelimiter(body, 0, boundary);
        if (pos < 0)
            return false;
        pos += 2;
    }
    for (;;) {
        pos += 2 + boundary.size();
        if (startsWithAt(body, pos, "--"))
            return true; // the closing delimiter
        if (!startsWithAt(body, pos, "\r\n"))
            return false;
        pos += 2;
        QVarLengthArray<QByteArrayView, 4> lines;
        for (;;) {
            const qsizetype end = body.indexOf("\r\n", pos);
            if (end < 0)
                return false;
            const qsizetype start = pos;
            pos = end + 2;
            if (end == start)
                break;
            if (lines.size() == WireRequest::maxPartHeadLines)
                return false;
            lines.append(body.sliced(start, end - start));
        }
        const qsizetype next = findDelimiter(body, pos, boundary);
        if (next < 0)
            return false;
        if (!take(lines, body.sliced(pos, next - pos)))
            return true;
        pos = next + 2;
    }
}

// What a part's head says of it: its name, its type, and whether it is a file.
struct PartHead
{
    QString name;
    QString fileName;
    QByteArrayView type;
    bool isFile = false;
};

template<typename Lines> PartHead readPartHead(const Lines &lines)
{
    // The last of each header counts, as it did when the lines were read in turn.
    QByteArrayView disposition;
    PartHead head;
    for (const QByteArrayView &raw : lines) {
        const QByteArrayView line = raw.trimmed();
        if (startsWithNoCase(line, "content-disposition:"))
            disposition = line;
        else if (startsWithNoCase(line, "content-type:"))
            head.type = line.sliced(13).trimmed();
    }
    const QByteArray dispositionLine = disposition.toByteArray();
    head.name = dispositionParam(dispositionLine, "name");
    head.isFile = dispositionLine.toLower().contains("filename=");
    if (head.isFile)
        head.fileName = dispositionParam(dispositionLine, "filename");
    return head;
}

// The parts of a multipart body that a parse reads, counted up to one past `limit`.
qsizetype countParts(QByteArrayView body, QByteArrayView boundary, qsizetype limit)
{
    qsizetype parts = 0;
    walkParts(body, boundary, [&](const auto &, QByteArrayView) { return ++parts <= limit; });
    return parts;
}

// Whether JSON `text` surely holds more than `limit` values: each comma outside its strings
// parts two of them. Read before the text is parsed, which costs far more than the text.
bool surelyMoreValues(QByteArrayView text, qsizetype limit)
{
    qsizetype commas = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size() && commas < limit; ++i) {
        const char c = text[i];
        if (inString && c == '\\')
            ++i;
        else if (c == '"')
            inString = !inString;
        else if (!inString && c == ',')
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

// Calls `take` with each '&'-separated pair of a form body, in place, until it returns false.
template<typename Take> void walkPairs(const QByteArray &body, Take take)
{
    for (qsizetype from = 0; from < body.size();) {
        qsizetype end = body.indexOf('&', from);
        if (end < 0)
            end = body.size();
        const QByteArrayView pair = QByteArrayView(body).sliced(from, end - from);
        from = end + 1;
        if (!take(pair))
            return;
    }
}

// The bytes of the first form field named "data", decoded as the form's fields are, without
// making the text of any field; none when there is no such field.
std::optional<QByteArray> dataField(const QByteArray &body, bool multipart,
                                    const QByteArray &boundary)
{
    const QString name = QStringLiteral("data");
    std::optional<QByteArray> found;
    if (multipart) {
        walkParts(body, boundary, [&](const auto &lines, QByteArrayView content) {
            const PartHead head = readPartHead(lines);
            if (!head.isFile && head.name == name)
                found = content.toByteArray();
            return !found;
        });
        return found;
    }
    walkPairs(body, [&](QByteArrayView pair) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArrayView key = eq < 0 ? pair : pair.first(eq);
        // Its name is at most twelve bytes, each letter escaped.
        if (pair.isEmpty() || key.size() > 12 || formDecode(key.toByteArray()) != name)
            return true;
        QByteArray value = eq < 0 ? QByteArray() : pair.sliced(eq + 1).toByteArray();
        formDecodeInPlace(value);
        found = std::move(value);
        return false;
    });
    return found;
}

// Whether the first text field named "data", the one `data` is read from, is listed with its
// text or by its name alone.
enum class DataField { WithText, ByName };

QList<QPair<QString, QString>> readUrlEncoded(const QByteArray &body, DataField dataField)
{
    const QString dataName = QStringLiteral("data");
    bool dataSeen = dataField == DataField::WithText;
    // Walked in place: no list of every pair's bytes beside the fields.
    QList<QPair<QString, QString>> fields;
    walkPairs(body, [&](QByteArrayView pair) {
        if (pair.isEmpty())
            return true;
        const qsizetype eq = pair.indexOf('=');
        QString name = formDecode((eq < 0 ? pair : pair.first(eq)).toByteArray());
        if (!dataSeen && name == dataName) {
            dataSeen = true;
            fields.append({std::move(name), QString()});
        } else {
            fields.append({std::move(name),
                           eq < 0 ? QString() : formDecode(pair.sliced(eq + 1).toByteArray())});
        }
        return true;
    });
    return fields;
}

bool readMultipart(const QByteArray &body, const QByteArray &boundary,
                   QList<QPair<QString, QString>> &fields, QList<WireRequest::FilePart> &files,
                   DataField dataField)
{
    const QString dataName = QStringLiteral("data");
    bool dataSeen = dataField == DataField::WithText;
    return walkParts(body, boundary, [&](const auto &lines, QByteArrayView content) {
        const PartHead head = readPartHead(lines);
        if (head.isFile) {
            files.append(
                {head.name, head.fileName, head.type.toByteArray(), content.toByteArray()});
        } else if (!dataSeen && head.name == dataName) {
            dataSeen = true;
            fields.append({head.name, QString()});
        } else {
            fields.append({head.name, QString::fromUtf8(content)});
        }
        return true;
    });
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
    // `data` is read from the body's bytes before any field is made, and decoded where it
    // lies: one of many values is refused holding little more than the body, a parsed value
    // costing many times its bytes, and a text of them twice.
    std::optional<QByteArray> data = dataField(body, r.isMultipart, boundary);
    if (data)
        data = QDV::jiemiBytes(std::move(*data));
    if (data) {
        QJsonDocument doc;
        // Counted roughly before the parse, exactly after it.
        r.tooManyFields = surelyMoreValues(*data, maxFields);
        if (!r.tooManyFields) {
            // Decoding left the text in about half the bytes the body's field took: the rest
            // is given back before the parse adds its own.
            data->squeeze();
            doc = QJsonDocument::fromJson(*data);
        }
        r.tooManyFields
            = r.tooManyFields || (doc.isObject() && valuesLeft(doc.object(), maxFields) < 0);
        if (r.tooManyFields)
            return r;
        // The parameters are made while the parse lives, which goes with this scope: a large
        // value stands once in them, beside the bytes it was read from.
        r.dataIsObject = doc.isObject();
        if (r.dataIsObject)
            r.params = doc.object().toVariantMap();
        r.data = data->isNull() ? QByteArray("") : std::move(*data);
    }
    if (r.isMultipart)
        r.malformedBody = !readMultipart(body, boundary, r.fields, r.files, DataField::ByName);
    else if (!body.isEmpty())
        r.fields = readUrlEncoded(body, DataField::ByName);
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
    return readUrlEncoded(body, DataField::WithText);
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
    return readMultipart(body, boundary, fields, files, DataField::WithText);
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
