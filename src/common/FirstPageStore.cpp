#include "FirstPageStore.h"

#include "IndexModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringEncoder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Writes `code` as UTF-8 at `w`; returns the end.
char *putUtf8(char *w, char32_t code)
{
    if (code < 0x80) {
        *w++ = char(code);
    } else if (code < 0x800) {
        *w++ = char(0xc0 | (code >> 6));
        *w++ = char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        *w++ = char(0xe0 | (code >> 12));
        *w++ = char(0x80 | ((code >> 6) & 0x3f));
        *w++ = char(0x80 | (code & 0x3f));
    } else {
        *w++ = char(0xf0 | (code >> 18));
        *w++ = char(0x80 | ((code >> 12) & 0x3f));
        *w++ = char(0x80 | ((code >> 6) & 0x3f));
        *w++ = char(0x80 | (code & 0x3f));
    }
    return w;
}

// At most the bytes one UTF-16 unit takes written: its escape or its UTF-8.
size_t writtenSize(char16_t c)
{
    if (c >= 0x20 && c < 0x80)
        return c == '"' || c == '\\' ? 2 : 1;
    if (c < 0x20)
        return c == '\n' || c == '\r' || c == '\t' || c == '\b' || c == '\f' ? 2 : 6;
    if (c < 0x800)
        return 2;
    return 3; // a surrogate too: a pair takes 4, a lone one its 3-byte replacement
}

// The text being written: a byte array grown ahead of the writing, without filling what is
// then written over, so that a piece is stored through a pointer rather than an append call.
class Writer
{
public:
    explicit Writer(qsizetype guess)
    {
        m_out.resize(guess);
        m_at = m_out.data();
        m_end = m_at + m_out.size();
    }

    // Room for `n` more bytes at the returned pointer; `done` says where the writing ended.
    char *room(qsizetype n)
    {
        if (m_end - m_at < n) {
            const qsizetype used = m_at - m_out.data();
            m_out.resize(qMax(used + n, m_out.size() * 2));
            m_at = m_out.data() + used;
            m_end = m_out.data() + m_out.size();
        }
        return m_at;
    }
    void done(char *end) { m_at = end; }

    void put(char c)
    {
        *room(1) = c;
        ++m_at;
    }
    void put(const char *text, qsizetype n)
    {
        std::memcpy(room(n), text, size_t(n));
        m_at += n;
    }

    QByteArray take()
    {
        m_out.resize(m_at - m_out.data());
        return std::move(m_out);
    }

private:
    QByteArray m_out;
    char *m_at = nullptr;
    char *m_end = nullptr;
};

// Plain ASCII copied unit by unit into bytes; apart so that nothing the compiler must
// assume aliased stops it copying many units a step.
char *narrow(char *__restrict w, const char16_t *__restrict p, const char16_t *end)
{
    for (; p < end; ++p)
        *w++ = char(*p);
    return w;
}

// Each text is sized first (at most) and then written in place: appended byte by byte, the
// text of a page of rows cost more than storing it.
void writeString(Writer &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    static thread_local QStringEncoder utf8(QStringEncoder::Utf8,
                                            QStringConverter::Flag::Stateless);
    const char16_t *begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = begin + text.size();
    // One look at every unit sorts the text; bitwise, not short-circuit, so that the compiler
    // checks many units a step.
    int wide = 0;
    int special = 0;
    for (const char16_t *p = begin; p < end; ++p) {
        wide |= int(*p >= 0x80);
        special |= int(*p < 0x20) | int(*p == '"') | int(*p == '\\') | int((*p & 0xf800) == 0xd800);
    }
    if (!special) {
        if (!wide) {
            // ASCII with nothing to escape (keys, addresses, numbers) is copied as it stands.
            char *w = out.room(2 + text.size());
            *w++ = '"';
            w = narrow(w, begin, end);
            *w++ = '"';
            out.done(w);
            return;
        }
        // Other text with nothing to escape and no surrogate is Qt's plain UTF-8.
        char *w = out.room(2 + utf8.requiredSpace(text.size()));
        *w++ = '"';
        w = utf8.appendToBuffer(w, text);
        *w++ = '"';
        out.done(w);
        return;
    }
    qsizetype size = 2;
    for (const char16_t *p = begin; p < end; ++p)
        size += qsizetype(writtenSize(*p));
    char *w = out.room(size);
    *w++ = '"';
    for (const char16_t *p = begin; p < end; ++p) {
        const char16_t c = *p;
        if (c >= 0x20 && c < 0x80) {
            if (c == '"' || c == '\\')
                *w++ = '\\';
            *w++ = char(c);
        } else if (c < 0x20) {
            *w++ = '\\';
            switch (c) {
            case '\n':
                *w++ = 'n';
                break;
            case '\r':
                *w++ = 'r';
                break;
            case '\t':
                *w++ = 't';
                break;
            case '\b':
                *w++ = 'b';
                break;
            case '\f':
                *w++ = 'f';
                break;
            default:
                *w++ = 'u';
                *w++ = '0';
                *w++ = '0';
                *w++ = hex[c >> 4];
                *w++ = hex[c & 0xf];
            }
        } else if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            w = putUtf8(w, QChar::surrogateToUcs4(c, p[1]));
            ++p;
        } else if (QChar::isSurrogate(c)) {
            w = putUtf8(w, QChar::ReplacementCharacter);
        } else {
            w = putUtf8(w, c);
        }
    }
    *w++ = '"';
    out.done(w);
}

void appendNumber(Writer &out, auto number)
{
    char *w = out.room(32);
    out.done(std::to_chars(w, w + 32, number).ptr);
}

void writeValue(Writer &out, const QVariant &value);

void writeList(Writer &out, const QVariantList &list)
{
    out.put('[');
    bool first = true;
    for (const QVariant &item : list) {
        if (!first)
            out.put(',');
        first = false;
        writeValue(out, item);
    }
    out.put(']');
}

void writeMap(Writer &out, const QVariantMap &map)
{
    out.put('{');
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!first)
            out.put(',');
        first = false;
        writeString(out, it.key());
        out.put(':');
        writeValue(out, it.value());
    }
    out.put('}');
}

void writeValue(Writer &out, const QVariant &value)
{
    // The texts, dictionaries and lists are read where they stand: their type is known here.
    switch (value.typeId()) {
    case QMetaType::QString:
        writeString(out, *static_cast<const QString *>(value.constData()));
        return;
    case QMetaType::QVariantMap:
        writeMap(out, *static_cast<const QVariantMap *>(value.constData()));
        return;
    case QMetaType::QVariantList:
        writeList(out, *static_cast<const QVariantList *>(value.constData()));
        return;
    case QMetaType::Bool:
        if (value.toBool())
            out.put("true", 4);
        else
            out.put("false", 5);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        appendNumber(out, value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        appendNumber(out, value.toULongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d)) {
            out.put("null", 4);
            return;
        }
        const QByteArray number = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        out.put(number.constData(), number.size());
        return;
    }
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out.put("null", 4);
        return;
    default: {
        // Anything else is written as Qt would write it.
        const QByteArray json = QJsonDocument(QJsonArray {QJsonValue::fromVariant(value)})
                                    .toJson(QJsonDocument::Compact);
        out.put(json.constData() + 1, json.size() - 2);
        return;
    }
    }
}

} // namespace

QByteArray FirstPageStore::jsonText(const QVariantList &list)
{
    Writer out(256 + list.size() * 256);
    writeList(out, list);
    return out.take();
}

FirstPageStore::FirstPageStore(ObjectStore &(*store)(), ObjectStore::Table table, QString column,
                               QString kindKey)
    : m_store(store)
    , m_table(std::move(table))
    , m_column(std::move(column))
    , m_kindKey(std::move(kindKey))
{ }

FirstPageStore FirstPageStore::indexModel(const QString &kindKey)
{
    return FirstPageStore(&IndexModel::store, IndexModel::table(),
                          IndexModel::columnNames().constFirst(), kindKey);
}

QVariantList FirstPageStore::ownRows(const QVariantList &list) const
{
    const auto isOwn = [this](const QVariant &item) {
        return item.typeId() == QMetaType::QVariantMap
            && static_cast<const QVariantMap *>(item.constData())->contains(m_kindKey);
    };
    // Most pages are the list's own rows only: handed on shared rather than copied.
    if (m_kindKey.isEmpty() || std::all_of(list.cbegin(), list.cend(), isOwn))
        return list;
    QVariantList own;
    own.reserve(list.size());
    std::copy_if(list.cbegin(), list.cend(), std::back_inserter(own), isOwn);
    return own;
}

bool FirstPageStore::save(const QVariantList &list) const
{
    // A row without the list's key is left out: stored, it would make the page read back
    // as another list's, and the rest of it lost offline.
    return m_store().replaceAll(
        m_table,
        {{m_column, QVariant::fromValue(ObjectStore::Utf8Text {jsonText(ownRows(list))})}});
}

std::optional<QVariantList> FirstPageStore::load() const
{
    const QList<QVariantMap> rows = m_store().selectRows(m_table, {}, {}, 0, 1);
    if (rows.isEmpty())
        return std::nullopt;
    const QJsonDocument doc
        = QJsonDocument::fromJson(rows.first().value(m_column).toString().toUtf8());
    if (!doc.isArray())
        return std::nullopt;
    const QVariantList list = doc.array().toVariantList();
    const QVariantList own = ownRows(list);
    // A page with rows but none of this list's was stored by the other list.
    if (own.isEmpty() && !list.isEmpty())
        return std::nullopt;
    return own;
}
