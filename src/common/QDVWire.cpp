#include "QDVWire.h"

#include "QDVText.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace QDV {

namespace {

QString emptyText()
{
    return QString(QLatin1String(""));
}

// Deepest nesting of a dictionary that is written as JSON, as deep as the JSON reader
// accepts, so checking a value can never run out of stack.
constexpr int maxJsonDepth = 1024;

bool jsonWritable(const QVariant &value, int depth)
{
    if (depth > maxJsonDepth)
        return false;
    if (isIntegerType(value.typeId()))
        return true;
    switch (value.typeId()) {
    case QMetaType::UnknownType: // an absent value is written as null
    case QMetaType::Nullptr:
    case QMetaType::QString:
    case QMetaType::Bool:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    case QMetaType::QStringList:
        return true;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        for (const QVariant &v : list) {
            if (!jsonWritable(v, depth + 1))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!jsonWritable(it.value(), depth + 1))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

int scrambleKey(qsizetype length)
{
    const int k = int(length % 10);
    return k == 0 ? 11 : k;
}

void xorBytes(QByteArray &bytes, int key)
{
    char *p = bytes.data();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i)
        p[i] = char(p[i] ^ key);
}

qsizetype base64Length(qsizetype bytes)
{
    return (bytes + 2) / 3 * 4;
}

// Standard Base64 of `in`, every output character XORed with `key` (0: plain), written to
// `out`, which holds base64Length(n) characters. Encoding and scrambling in one pass keeps a
// 1 MiB request from being walked over and copied several times.
template<typename Char> void encodeBase64(const unsigned char *in, qsizetype n, Char *out, int key)
{
    static const char alphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    char table[64];
    for (int i = 0; i < 64; ++i)
        table[i] = char(alphabet[i] ^ key);
    const Char pad = Char('=' ^ key);
    qsizetype i = 0;
    for (; i + 2 < n; i += 3) {
        const unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        *out++ = Char(table[v >> 18]);
        *out++ = Char(table[(v >> 12) & 63]);
        *out++ = Char(table[(v >> 6) & 63]);
        *out++ = Char(table[v & 63]);
    }
    if (i < n) {
        const bool two = i + 1 < n;
        const unsigned v = unsigned(in[i]) << 16 | (two ? unsigned(in[i + 1]) << 8 : 0u);
        *out++ = Char(table[v >> 18]);
        *out++ = Char(table[(v >> 12) & 63]);
        *out++ = two ? Char(table[(v >> 6) & 63]) : pad;
        *out++ = pad;
    }
}

QString base64Text(const QByteArray &bytes)
{
    QString out(base64Length(bytes.size()), Qt::Uninitialized);
    encodeBase64(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(),
                 reinterpret_cast<char16_t *>(out.data()), 0);
    return out.isNull() ? emptyText() : out;
}

// A null QString for invalid UTF-8; an empty one (not null) for no bytes.
QString strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QString();
    if (text.isNull())
        text = QString(QLatin1String(""));
    return text;
}

// `text` decoded from Base64 where it lies, when it is whole padded groups of the alphabet
// and "=" alone: a line break makes it invalid.
std::optional<QByteArray> fromBase64(QByteArray text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    for (const char c : std::as_const(text)) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '+' || c == '/' || c == '=';
        if (!ok)
            return std::nullopt;
    }
    auto result
        = QByteArray::fromBase64Encoding(std::move(text), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

} // namespace

QString dictionaryToJson(const QVariantMap &dict)
{
    if (!jsonWritable(dict, 0))
        return QString();
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(dict)).toJson());
}

QString base64Encode(const QString &text)
{
    return base64Text(text.toUtf8());
}

QString decodedStr(const QString &base64)
{
    // A character past Latin-1 would be read as "?", which is no Base64 either.
    const std::optional<QByteArray> bytes = fromBase64(base64.toLatin1());
    return bytes ? strictUtf8(*bytes) : QString();
}

QString jiami(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const qsizetype n = base64Length(utf8.size());
    QByteArray scrambled(n + 4, Qt::Uninitialized);
    encodeBase64(reinterpret_cast<const unsigned char *>(utf8.constData()), utf8.size(),
                 scrambled.data(), scrambleKey(n));
    std::memcpy(scrambled.data() + n, "AABB", 4);
    return base64Text(scrambled);
}

QString jiemi(const QString &payload)
{
    const std::optional<QByteArray> bytes = jiemiBytes(payload.toLatin1());
    return bytes ? strictUtf8(*bytes) : QString();
}

std::optional<QByteArray> jiemiBytes(QByteArray payload)
{
    std::optional<QByteArray> bytes = fromBase64(std::move(payload));
    if (!bytes || !QByteArrayView(*bytes).isValidUtf8())
        return std::nullopt;
    // The last four characters pad the scrambled text; they are ASCII in every payload made,
    // and cut as characters from any other.
    const QByteArrayView tail = QByteArrayView(*bytes).last(std::min<qsizetype>(4, bytes->size()));
    if (tail.size() == 4
        && std::all_of(tail.begin(), tail.end(), [](char c) { return uchar(c) < 0x80; })) {
        bytes->chop(4);
    } else {
        const QString text = QString::fromUtf8(*bytes);
        if (text.size() < 4)
            return std::nullopt;
        *bytes = text.left(text.size() - 4).toUtf8();
    }
    xorBytes(*bytes, scrambleKey(bytes->size()));
    if (!QByteArrayView(*bytes).isValidUtf8())
        return std::nullopt;
    bytes = fromBase64(std::move(*bytes));
    if (!bytes || !QByteArrayView(*bytes).isValidUtf8())
        return std::nullopt;
    return bytes;
}

QVariant QDVJSONValue(const QString &text)
{
    // A byte order mark is not JSON; the parser would skip it silently.
    if (text.isEmpty() || text.startsWith(QChar(0xFEFF)))
        return QVariant();
    const QByteArray bytes = text.toUtf8();
    // The reader refuses documents nested more than 1024 deep, which keeps reading,
    // converting and freeing them within the stack; tests hold it to that.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QVariant();
    if (doc.isObject())
        return doc.object().toVariantMap();
    if (doc.isArray())
        return doc.array().toVariantList();
    return QVariant();
}

bool isDiv(const QString &text)
{
    return text.size() >= 2 && text.contains(u"<div", Qt::CaseSensitive);
}

QVariantMap dataForm(const QVariantMap &parameters)
{
    return {{QStringLiteral("data"), jiami(dictionaryToJson(parameters))}};
}

} // namespace QDV
