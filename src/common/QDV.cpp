/*
 * A set of free helper functions for JSON and Base64 text, a scrambled text form, an error log,
 * files and folders, date texts and checks on user input. Most stand alone; the helpers in the
 * unnamed namespace carry the work that several share, such as reading seconds from text or
 * splitting text into composed characters. The functions that decode or convert text mostly answer
 * failure with a null QString and an empty result with a non-null one, so callers can tell the two
 * apart. The only state that changes between calls belongs to the log, and logMutex guards it.
 */
#include "QDV.h"

#include "ObjectStore.h"

#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <zlib.h>

namespace QDV {

namespace {

QString emptyText()
{
    return QString(QLatin1String(""));
}

// Deepest nesting of a dictionary that is written as JSON, as deep as the JSON reader
// accepts, so checking a value can never run out of stack.
constexpr int maxJsonDepth = 1024;

// Checks a whole tree before any of it is converted. A type not listed, such as a byte array or a
// date, makes the answer false instead of being quietly turned into something else.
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
        // JSON has no way to write infinity or NaN.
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

// Gives 1 to 9, or 11 where the remainder is 0, since XOR with 0 would change nothing. Length 24
// gives 4, length 20 gives 11. Every key is below 128, so ASCII characters stay single ASCII bytes
// and the scrambled text is still valid UTF-8, which jiemi needs.
int scrambleKey(qsizetype length)
{
    const int k = int(length % 10);
    return k == 0 ? 11 : k;
}

// XOR undoes itself, so a second pass with the same key restores the bytes.
void xorBytes(QByteArray &bytes, int key)
{
    char *p = bytes.data();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i)
        p[i] = char(p[i] ^ key);
}

// Each started group of three bytes takes four characters: 0 bytes give 0, 1 to 3 give 4, and 4
// give 8.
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
    // The key goes into the table once, so the loop below has no XOR of its own and plain and
    // scrambled output take the same path.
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
    // One byte left over gives two characters and two pads; two bytes give three characters and
    // one pad. The pads are scrambled as well, so that undoing the XOR over the whole text
    // restores them.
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
    // Writes straight into the string's UTF-16 storage, which was sized for exactly this many
    // characters.
    encodeBase64(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(),
                 reinterpret_cast<char16_t *>(out.data()), 0);
    return out.isNull() ? emptyText() : out;
}

// A null QString for invalid UTF-8; an empty one (not null) for no bytes.
QString strictUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
    // would hold it back and wait for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QString();
    if (text.isNull())
        text = QString(QLatin1String(""));
    return text;
}

// Held for the whole of writefile, so that checking the size, moving the log and appending happen
// as one step. It also covers logRotationSize and the statics in logFolder.
QMutex logMutex;
qint64 logRotationSize = 5 * 1024 * 1024;

// Puts a fresh log holding only the heading at `path`, replacing whatever is there. On false the
// earlier file, if there was one, is unchanged.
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
    const QDateTime now = platform::Clock::instance().currentDateTime().toLocalTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const QString time = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(),
                                           d.day(), t.hour(), t.minute(), t.second());
    const QString token = PublicData::share().tokenid;
    const QString userId = platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_userid);
    const platform::DeviceFacts &device = platform::DeviceFacts::instance();
    static const QString format = QString::fromUtf8(
        "\n时间:%1\n手机token值:%2\napp版本号:%3\n手机类型:%4\n用户的uid:%5\n具体错误详情:\n");
    // The five values are filled in by one arg call, which does not look for place markers inside
    // them. The text is appended afterwards, so a "%1" in an error message stays as it is.
    return format.arg(time, token, device.shortVersion(), device.phoneFamily(), userId) + text;
}

// The log's folder, worked out once per home rather than for every record.
QString logFolder(bool create)
{
    static QString home;
    static QString folder;
    const QString current = platform::Paths::home();
    // A changed home or `create` asks for the folder again. The statics have no lock of their own,
    // so call this only with logMutex held, as writefile does.
    if (create || current != home) {
        folder = platform::Paths::documents();
        home = current;
    }
    return folder;
}

QString joinPath(const QString &folder, const QString &relative)
{
    if (relative.isEmpty())
        return folder;
    // cleanPath folds doubled slashes, "." and "..", so "a//b/../c" ends as "a/c" under the
    // folder.
    return QDir::cleanPath(folder + QLatin1Char('/') + relative);
}

// The leading decimal number of a text, as a count of seconds; 0 when there is none.
double leadingSeconds(const QString &text)
{
    // Each character becomes one byte, and one outside Latin-1 cannot turn into a digit, so the
    // scan simply stops there.
    const QByteArray bytes = text.trimmed().toLatin1();
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    const auto digitAt = [&](qsizetype at) {
        return at < n && bytes[at] >= '0' && bytes[at] <= '9';
    };
    if (i < n && (bytes[i] == '+' || bytes[i] == '-'))
        ++i;
    qsizetype digits = 0;
    while (digitAt(i)) {
        ++i;
        ++digits;
    }
    if (i < n && bytes[i] == '.') {
        ++i;
        while (digitAt(i)) {
            ++i;
            ++digits;
        }
    }
    // A lone sign or point is not a number, so "-" and "." give 0.
    if (digits == 0)
        return 0;
    // The exponent counts only when digits follow it: "2e3s" is 2000, while "2em" is 2.
    if (i < n && (bytes[i] == 'e' || bytes[i] == 'E')) {
        qsizetype e = i + 1;
        if (e < n && (bytes[e] == '+' || bytes[e] == '-'))
            ++e;
        if (digitAt(e)) {
            while (digitAt(e))
                ++e;
            i = e;
        }
    }
    const double value = bytes.left(i).toDouble();
    // Beyond a few hundred thousand years no calendar date can be written.
    return std::isfinite(value) && std::fabs(value) < 1e13 ? value : 0;
}

// Rounds to whole milliseconds, so "1.5" is 1500 ms after the epoch. Text without a number gives
// the epoch itself, not an invalid date. The limit in leadingSeconds keeps the product within
// qint64.
QDateTime dateOf(const QString &seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(leadingSeconds(seconds) * 1000)));
}

// Shared by the date texts below. It shows local time in the default locale; characters that are
// not pattern letters, such as 月, pass through unchanged.
QString formatSeconds(const QString &seconds, const QString &pattern)
{
    return QLocale().toString(dateOf(seconds), pattern);
}

QDateTime now()
{
    return platform::Clock::instance().currentDateTime().toLocalTime();
}

// One unbroken range, both ends included. It also takes in characters that are not pictures, such
// as the mathematical letters from U+1D400.
bool inEmojiPlane(char32_t codePoint)
{
    return codePoint >= 0x1D000 && codePoint <= 0x1F77F;
}

// Lengths of the composed characters of a text: one character and the combining marks
// after it.
QList<qsizetype> composedLengths(const QString &text)
{
    QList<qsizetype> lengths;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // A surrogate without its partner counts as one unit, so the loop below moves forward even on
    // broken text.
    const auto unitsAt = [&](qsizetype at) {
        return at + 1 < n && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2 : 1;
    };
    const auto codePointAt = [&](qsizetype at) {
        return unitsAt(at) == 2 ? QChar::surrogateToUcs4(text[at], text[at + 1])
                                : char32_t(text[at].unicode());
    };
    while (i < n) {
        qsizetype end = i + unitsAt(i);
        // "e", U+0301, "x" gives the lengths 2 and 1. The lengths add up to the size of the text,
        // which lets callers walk it by adding them to an offset.
        while (end < n && QChar::isMark(codePointAt(end)))
            end += unitsAt(end);
        lengths.append(end - i);
        i = end;
    }
    return lengths;
}

// The whole text must match: "$" alone would let a trailing line feed through.
bool matchesWhole(const QRegularExpression &re, const QString &text)
{
    // match searches anywhere in the text; the anchoring comes from the pattern, so callers must
    // build theirs with anchoredPattern.
    return re.match(text).hasMatch();
}

} // namespace

// Gives indented JSON, or a null QString when a value anywhere in the tree has no JSON form.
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

// Strict decoding: null when the text is not Base64 or its bytes are not UTF-8. Empty text decodes
// to an empty, non-null string, which jiemi relies on for an empty message.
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
    // The check above lets "=" through at any position; the strict decoder refuses it where
    // padding cannot stand.
    const auto result
        = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return QString();
    return strictUtf8(*result);
}

// Base64, XOR with a key taken from the Base64 length, a fixed tail, then Base64 again. For "a":
// "YQ==" has length 4, so key 4 gives "]U99"; with the tail it is "]U99AABB", and the result is
// "XVU5OUFBQkI=". jiemi undoes these steps in reverse order.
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
    const QString t = decodedStr(payload);
    // Anything shorter than the four-character tail cannot come from jiami. The tail is cut off
    // without being compared.
    if (t.isNull() || t.size() < 4)
        return QString();
    QByteArray bytes = t.left(t.size() - 4).toUtf8();
    // The key must come from the length without the tail, the same length jiami used; counting the
    // tail would give another key.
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
    // The reader refuses documents nested more than 1024 deep, which keeps reading,
    // converting and freeing them within the stack; tests hold it to that.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QVariant();
    // Objects become a QVariantMap and arrays a QVariantList. An invalid QVariant stands for every
    // failure, so an empty object can still be told from bad text.
    if (doc.isObject())
        return doc.object().toVariantMap();
    if (doc.isArray())
        return doc.array().toVariantList();
    return QVariant();
}

bool isDiv(const QString &text)
{
    // Looks for the opening characters anywhere and in lower case only; "<DIV" does not count.
    return text.size() >= 2 && text.contains(u"<div", Qt::CaseSensitive);
}

QString getLogPath()
{
    // The file name here and in getRotatedLogPath must stay the same as the ones writefile builds
    // for itself.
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

// Appends one record, starting the log when there is none and moving a full one aside first.
// Failure is silent: when the log cannot be opened or begun, the record is dropped.
void writefile(const QString &text)
{
    QMutexLocker lock(&logMutex);
    QString path = logFolder(false) + QStringLiteral("/log.txt");
    QFile file(path);
    // Appending never creates the file: a new log begins with its heading, written whole.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly)) {
        if (!beginLog(path)) {
            // The folder may have gone since it was last seen; make it once more.
            path = logFolder(true) + QStringLiteral("/log.txt");
            if (!beginLog(path))
                return;
        }
        // The path may have changed above. A new name can be set because the failed open left the
        // file closed.
        file.setFileName(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            return;
    } else if (file.size() >= logRotationSize) {
        // The size is checked before the append, so a log can pass the limit by its last record.
        // The file is closed first so that it is not renamed while open.
        file.close();
        const QString older = logFolder(false) + QStringLiteral("/log.1.txt");
        // QFile::rename does not overwrite, so the previous older log has to go first. One older
        // log is kept.
        QFile::remove(older);
        // When the log cannot move aside it keeps growing rather than losing records.
        if (QFile::rename(path, older) && !beginLog(path))
            return;
        // Opens either the fresh log or, when the rename failed, the old one, and appends to it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            return;
    }
    file.write(logRecord(text).toUtf8());
}

QString getNetWorkStates()
{
    return platform::DeviceFacts::instance().networkState();
}

QString getDocumentPath(const QString &relative)
{
    return joinPath(platform::Paths::documents(), relative);
}

QString getTempPath(const QString &relative)
{
    return joinPath(platform::Paths::tmp(), relative);
}

// True for anything that exists at the path, a plain file included.
bool folderIsHaved(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// Reading one byte proves more than existence: an empty file or one that cannot be opened gives
// false.
bool fileIsHaved(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    char byte;
    return file.open(QIODevice::ReadOnly) && file.read(&byte, 1) == 1;
}

// Cuts the name at the first ".gif" and looks for that picture among the built-in resources, so
// "a.gif?x=1" is looked up as "a.gif".
bool fileIsHaved2(const QString &name)
{
    const qsizetype at = name.indexOf(QLatin1String(".gif"));
    if (at < 0)
        return false;
    const QFileInfo resource(QStringLiteral(":/images/") + name.left(at) + QStringLiteral(".gif"));
    return resource.isFile() && resource.size() > 0;
}

// Makes one level only: the parent must exist, and a folder that is already there gives false.
bool creatFolder(const QString &path)
{
    return !path.isEmpty() && QDir().mkdir(path);
}

// An existing destination is not overwritten, and the caller is not told whether the move worked.
void fileMoveTo(const QString &source, const QString &destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return;
    QDir().rename(source, destination);
}

void delFile(const QString &path)
{
    // A path that resolves to the home, or leaves it through ".." or a link, is refused.
    if (!platform::Paths::isInsideHome(path))
        return;
    // Documents holds the open store: removing it would lose everything stored since.
    if (ObjectStore::holdsOpenStore(path))
        return;
    const QFileInfo info(path);
    // isDir follows links, so the link test keeps a link to a folder from having its target
    // emptied; the link itself is removed instead.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// lstat does not follow links, so a link counts with its own size. A missing or empty path gives
// 0.
qint64 fileSize(const QString &path)
{
    struct stat st
    {
    };
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return qint64(st.st_size);
}

qint64 folderSize(const QString &path)
{
    // Walked with a list of folders rather than by recursion, so no depth of folders can
    // exhaust the stack.
    qint64 total = 0;
    // Paths are kept as encoded bytes, the form lstat takes. The starting folder's own size is not
    // counted, but that of each folder below it is.
    QList<QByteArray> folders {QFile::encodeName(path)};
    while (!folders.isEmpty()) {
        const QByteArray folder = folders.takeLast();
        QDir dir(QFile::decodeName(folder));
        const QStringList names
            = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            QByteArray child = folder;
            if (!child.endsWith('/'))
                child += '/';
            child += QFile::encodeName(name);
            struct stat st
            {
            };
            if (::lstat(child.constData(), &st) != 0)
                continue;
            // Links are counted but not entered, so a link back to a parent folder cannot make the
            // walk endless.
            if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
                total += qint64(st.st_size);
            } else if (S_ISDIR(st.st_mode)) {
                total += qint64(st.st_size);
                folders.append(child);
            }
        }
    }
    return total;
}

bool uncompressZipped(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray input = in.readAll();
    in.close();
    // An empty source holds no stream, so it is refused before any output file is made.
    if (input.isEmpty() || destination.isEmpty())
        return false;

    z_stream stream {};
    // zlib wants next_in and avail_in set before inflateInit2. avail_in is still 0, so the loop
    // supplies the first input itself.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    // 15 window bits plus 32: a zlib or a gzip header, whichever the data has.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return false;

    // The output goes straight to a save file, which only replaces the destination once the
    // whole stream has been inflated: a broken source leaves nothing behind, and a large
    // output never has to fit in memory.
    QSaveFile out(destination);
    bool ok = out.open(QIODevice::WriteOnly);
    // One and a half times the input, kept between 16 KiB and 4 MiB: 100 KiB of input gives a 150
    // KiB buffer, 1 KiB gives 16 KiB.
    const qsizetype chunk
        = qBound(qsizetype(16 * 1024), input.size() + input.size() / 2, qsizetype(4 * 1024 * 1024));
    QByteArray buffer(chunk, Qt::Uninitialized);
    qsizetype consumed = 0;
    int status = Z_OK;
    while (ok && status != Z_STREAM_END) {
        const qsizetype left = input.size() - consumed;
        // avail_in is an unsigned int, too narrow for very large inputs, so at most 1 GiB is
        // handed over at a time, and more only once zlib has used that up.
        if (stream.avail_in == 0 && left > 0) {
            const uInt take = uInt(qMin<qsizetype>(left, 1 << 30));
            stream.next_in
                = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData())) + consumed;
            stream.avail_in = take;
            consumed += take;
        }
        stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
        stream.avail_out = uInt(buffer.size());
        // Z_OK means some progress was made, so the loop cannot spin: with nothing left to read,
        // inflate returns an error code instead.
        status = inflate(&stream, Z_SYNC_FLUSH);
        // Z_BUF_ERROR: no input left while the stream is unfinished, so it was cut short.
        if (status != Z_OK && status != Z_STREAM_END) {
            ok = false;
            break;
        }
        const qsizetype produced = buffer.size() - stream.avail_out;
        if (produced > 0 && out.write(buffer.constData(), produced) != produced)
            ok = false;
    }
    inflateEnd(&stream);
    if (!ok) {
        // Drops the temporary file and leaves an existing destination as it was.
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

QString dateFrmat(const QString &seconds)
{
    return formatSeconds(seconds, QStringLiteral("yyyy-MM-dd"));
}

QString yuedateFrmat(const QString &seconds)
{
    return formatSeconds(seconds, QStringLiteral("MM-dd"));
}

// Month and day, the same pattern as yuedateFrmat.
QString fengzhong(const QString &seconds)
{
    return formatSeconds(seconds, QStringLiteral("MM-dd"));
}

QString rFrmat(const QString &seconds)
{
    return formatSeconds(seconds, QStringLiteral("dd"));
}

QString yFrmat(const QString &seconds)
{
    return formatSeconds(seconds, QString::fromUtf8("MM月"));
}

QString hourDateFrmat(const QString &seconds)
{
    return formatSeconds(seconds, QStringLiteral("HH:mm"));
}

QString riqishijian(const QString &seconds)
{
    return formatSeconds(seconds, QStringLiteral("MM-dd HH:mm"));
}

QString nianyueri(const QString &seconds)
{
    return formatSeconds(seconds, QString::fromUtf8("yyyy年 MM月 dd日 HH:mm:ss"));
}

// The shorter the time since, the finer the text: a moment today gives "09:05", one yesterday
// gives 昨天, and any other day, future ones included, gives "03-21".
QString chuangkeshijian(const QString &seconds)
{
    if (isToday(seconds))
        return hourDateFrmat(seconds);
    if (isyesterday(seconds))
        return QString::fromUtf8("昨天");
    return yuedateFrmat(seconds);
}

bool isToday(const QString &seconds)
{
    // Compares calendar days in local time, not a span of 24 hours: at 00:10, a moment twenty
    // minutes earlier is no longer today.
    return dateOf(seconds).toLocalTime().date() == now().date();
}

bool isyesterday(const QString &seconds)
{
    // Steps back 86400 seconds from now and takes the local date of that moment.
    return dateOf(seconds).toLocalTime().date() == now().addSecs(-86400).date();
}

QDateTime nyrsfm(const QString &seconds)
{
    return dateOf(seconds);
}

QDateTime cinianciyueciri(const QString &seconds)
{
    // Hour 0 is read as midnight of today.
    const QTime time = dateOf(seconds).toLocalTime().time();
    // Puts the local clock reading on today's date and labels it UTC+8 without converting it:
    // 09:05:07.5 becomes 09:05:07 today. Fractions of a second are dropped.
    return QDateTime(now().date(), QTime(time.hour(), time.minute(), time.second()),
                     QTimeZone(8 * 3600));
}

// Swaps line feeds, carriage returns and tabs for visible marks, so "a\r\nb" becomes
// "a*n0X85*n0X86b". The marks contain none of the three characters, so the order of the steps does
// not matter.
QString getChangeStr(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\n'), QLatin1String("*n0X86"));
    out.replace(QLatin1Char('\r'), QLatin1String("*n0X85"));
    out.replace(QLatin1Char('\t'), QLatin1String("*n0X84"));
    return out;
}

// Drops a composed character as a whole when its base lies in the range of inEmojiPlane, so no
// combining mark is left to attach to the character before it. Symbols below U+10000 stay, even
// those stringContainsEmoji reports, such as U+2600.
QString removeEmoji(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (const qsizetype length : composedLengths(text)) {
        const bool pair
            = length >= 2 && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate();
        if (!(pair && inEmojiPlane(QChar::surrogateToUcs4(text[at], text[at + 1]))))
            out.append(QStringView(text).mid(at, length));
        at += length;
    }
    return out.isNull() ? emptyText() : out;
}

bool stringContainsEmoji(const QString &text)
{
    qsizetype at = 0;
    for (const qsizetype length : composedLengths(text)) {
        const char16_t first = text[at].unicode();
        bool emoji = false;
        if (first >= 0xD800 && first <= 0xDBFF) {
            emoji = length >= 2 && text[at + 1].isLowSurrogate()
                && inEmojiPlane(QChar::surrogateToUcs4(text[at], text[at + 1]));
        } else if (length >= 2) {
            // U+20E3 is the enclosing keycap, which makes a keycap emoji of the digit before it.
            emoji = text[at + 1].unicode() == 0x20E3;
        } else {
            // Reached only by a single unit with no mark after it. The first range is taken whole,
            // so signs such as → (U+2192) and ™ (U+2122) count as well.
            emoji = (first >= 0x2100 && first <= 0x27FF) || (first >= 0x2B05 && first <= 0x2B07)
                || (first >= 0x2934 && first <= 0x2935) || (first >= 0x3297 && first <= 0x3299)
                || first == 0x00A9 || first == 0x00AE || first == 0x303D || first == 0x3030
                || first == 0x2B55 || first == 0x2B1C || first == 0x2B1B || first == 0x2B50;
        }
        if (emoji)
            return true;
        at += length;
    }
    return false;
}

bool isValidateEmail(const QString &text)
{
    static const QRegularExpression email(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}")));
    return matchesWhole(email, text);
}

// One match among the patterns is enough. They overlap, and each asks for 11 digits: a 1, then 3,
// 5 or 8, then the rest.
bool checkPhoneNumInput(const QString &text)
{
    // Digits are ASCII digits only; a number in other scripts is no phone number here.
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        for (const char *pattern :
             {"^1(3[0-9]|5[0-35-9]|8[025-9])[0-9]{8}$",
              "^1(34[0-8]|(3[5-9]|5[017-9]|8[278])[0-9])[0-9]{7}$",
              "^1(3[0-2]|5[256]|8[56])[0-9]{8}$", "^1((33|53|8[09])[0-9]|349)[0-9]{7}$"})
            list.append(QRegularExpression(
                QRegularExpression::anchoredPattern(QString::fromLatin1(pattern))));
        return list;
    }();
    for (const QRegularExpression &re : patterns) {
        if (matchesWhole(re, text))
            return true;
    }
    return false;
}

QString UrlEncode(const QString &text)
{
    // Characters with a meaning in an address are kept, and "%" is among them, so "%20" is not
    // encoded a second time while a blank becomes "%20". "&" and "=" stay too, so this suits a
    // whole address rather than a single query value.
    static const QByteArray kept("!$&'()*+,-./:;=?@_~%#[]");
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString out = emptyText();
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || (c >= '0' && c <= '9') || (c < 0x80 && kept.contains(char(c)));
        if (plain) {
            out += QLatin1Char(char(c));
        } else {
            out += QLatin1Char('%');
            // High half first, then low: 中 is the bytes E4 B8 AD and becomes "%E4%B8%AD".
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0x0F]);
        }
    }
    return out;
}

// Turns null into empty text, for callers that must not receive a null string; safe below passes
// null on.
QString safeStr(const QString &text)
{
    return text.isNull() ? emptyText() : text;
}

QString safe(const QString &text)
{
    return QString(text);
}

// Numbers are true when not zero. Text is judged by its first telling character, after blanks, one
// sign and leading zeros: " -007" and "yes" are true, "no", "+0" and "0.5" are false. An invalid
// value, or a type with no number form, is false.
bool boolValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return false;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        break;
    default:
        if (value.canConvert<double>())
            return value.toDouble() != 0;
        return false;
    }
    const QString text = value.toString();
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return QStringLiteral("YyTt123456789").contains(c);
}

QString getUrlStr(const QString &relative)
{
    QString base = qEnvironmentVariable("VELMORA_SERVER").trimmed();
    if (base.isEmpty())
        base = QStringLiteral("http://127.0.0.1:8848/");
    // The web address ends in "/" and is joined with a "/" of its own, so the path follows a
    // doubled "/", as the server's shared pages have always been addressed.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Both values go in with one arg call, so a "%2" inside the base is not mistaken for the
    // second place.
    return QStringLiteral("%1/%2").arg(base, relative);
}

// Knows upper-case digits only; any other character, lower-case a to f included, counts as 0.
int charToint(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return 0;
}

// XORs two hexadecimal texts digit by digit: "1F" and "A3" give "BC", as 1^A is B and F^3 is C.
// Two digits below 16 never give more than 15, so the result is as long as the inputs. Texts of
// different lengths give null.
QString pinxCreator(const QString &first, const QString &second)
{
    if (first.size() != second.size())
        return QString();
    QString out = emptyText();
    out.reserve(first.size());
    for (qsizetype i = 0; i < first.size(); ++i)
        out.append(QString::number(charToint(first[i]) ^ charToint(second[i]), 16).toUpper());
    return out;
}

QString md5(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // Hashes only what comes before the first zero character, as a C string would be read.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_md5(), nullptr)
        != 1)
        return QString();
    QString out;
    // Digits are lower case and not padded: the byte 0x0A adds "a" and 0xA0 adds "a0", so the
    // length of the result varies. Compare it only with texts built the same way.
    for (unsigned int i = 0; i < length; ++i)
        out += QString::number(digest[i], 16);
    return out;
}

} // namespace QDV
