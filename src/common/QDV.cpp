#include "QDV.h"

#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QSaveFile>
#include <QStringDecoder>
#include <cmath>

namespace QDV {

namespace {

// Deepest nesting a reply may have. Well below the JSON parser's own limit, so neither the
// parse nor the conversion and destruction of the containers can run out of stack.
constexpr int maxJsonDepth = 512;

bool jsonWritable(const QVariant &value, int depth)
{
    if (depth > maxJsonDepth)
        return false;
    switch (value.typeId()) {
    case QMetaType::UnknownType: // an absent value is written as null
    case QMetaType::Nullptr:
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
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

bool tooDeep(const QByteArray &json)
{
    int depth = 0;
    bool inString = false;
    const char *p = json.constData();
    const char *end = p + json.size();
    for (; p < end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\')
                ++p;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxJsonDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

QMutex logMutex;
qint64 logRotationSize = 5 * 1024 * 1024;

bool beginLog(const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QString::fromUtf8("错误日志\n").toUtf8());
    return file.commit();
}

QString logRecord(const QString &text)
{
    const QString time = QLocale::c().toString(platform::Clock::instance().currentDateTime(),
                                               QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString token = PublicData::share().tokenid;
    const QString userId = platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_userid);
    const platform::DeviceFacts &device = platform::DeviceFacts::instance();
    return QString::fromUtf8("\n时间:%1\n手机token值:%2\napp版本号:%3\n手机类型:%4\n用户的uid:%"
                             "5\n具体错误详情:\n")
               .arg(time, token, device.shortVersion(), device.phoneFamily(), userId)
        + text;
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
    const QByteArray encoded = text.toUtf8().toBase64();
    return encoded.isEmpty() ? QString(QLatin1String("")) : QString::fromLatin1(encoded);
}

QString decodedStr(const QString &base64)
{
    // Only whole padded groups of the Base64 alphabet and "="; a line break makes the text
    // invalid.
    if (base64.size() % 4 != 0)
        return QString();
    const QByteArray ascii = base64.toLatin1();
    for (const QChar ch : base64) {
        const char16_t c = ch.unicode();
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '+' || c == '/' || c == '=';
        if (!ok)
            return QString();
    }
    const auto result
        = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return QString();
    return strictUtf8(*result);
}

QString jiami(const QString &text)
{
    QByteArray b = text.toUtf8().toBase64();
    xorBytes(b, scrambleKey(b.size()));
    b.append("AABB", 4);
    return QString::fromLatin1(b.toBase64());
}

QString jiemi(const QString &payload)
{
    const QString t = decodedStr(payload);
    if (t.isNull() || t.size() < 4)
        return QString();
    QByteArray bytes = t.left(t.size() - 4).toUtf8();
    xorBytes(bytes, scrambleKey(bytes.size()));
    const QString inner = strictUtf8(bytes);
    if (inner.isNull())
        return QString();
    return decodedStr(inner);
}

QVariant QDVJSONValue(const QString &text)
{
    // A byte order mark is not JSON; the parser would skip it silently.
    if (text.isEmpty() || text.startsWith(QChar(0xFEFF)))
        return QVariant();
    const QByteArray bytes = text.toUtf8();
    if (tooDeep(bytes))
        return QVariant();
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

QString getLogPath()
{
    return platform::Paths::documents() + QStringLiteral("/log.txt");
}

QString getRotatedLogPath()
{
    return platform::Paths::documents() + QStringLiteral("/log.1.txt");
}

void setLogRotationSize(qint64 bytes)
{
    QMutexLocker lock(&logMutex);
    logRotationSize = bytes;
}

void writefile(const QString &text)
{
    QMutexLocker lock(&logMutex);
    const QString path = getLogPath();
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!beginLog(path))
            return;
    } else if (info.size() >= logRotationSize) {
        const QString older = getRotatedLogPath();
        QFile::remove(older);
        // When the log cannot move aside it keeps growing rather than losing records.
        if (QFile::rename(path, older) && !beginLog(path))
            return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(logRecord(text).toUtf8());
}

QString getNetWorkStates()
{
    return platform::DeviceFacts::instance().networkState();
}

} // namespace QDV
