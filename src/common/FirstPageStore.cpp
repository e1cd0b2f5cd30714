#include "FirstPageStore.h"

#include "IndexModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <charconv>
#include <cmath>
#include <string>

namespace {

void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x800) {
        out += char(0xc0 | (code >> 6));
        out += char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += char(0xe0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    } else {
        out += char(0xf0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3f));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    }
}

void writeString(std::string &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = p + text.size();
    for (; p < end; ++p) {
        const char16_t c = *p;
        if (c >= 0x20 && c < 0x80) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xf];
            }
        } else if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            appendUtf8(out, QChar::surrogateToUcs4(c, p[1]));
            ++p;
        } else if (QChar::isSurrogate(c)) {
            appendUtf8(out, QChar::ReplacementCharacter);
        } else {
            appendUtf8(out, c);
        }
    }
    out += '"';
}

void appendNumber(std::string &out, auto number)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, size_t(result.ptr - buffer));
}

void writeValue(std::string &out, const QVariant &value);

void writeList(std::string &out, const QVariantList &list)
{
    out += '[';
    bool first = true;
    for (const QVariant &item : list) {
        if (!first)
            out += ',';
        first = false;
        writeValue(out, item);
    }
    out += ']';
}

void writeMap(std::string &out, const QVariantMap &map)
{
    out += '{';
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!first)
            out += ',';
        first = false;
        writeString(out, it.key());
        out += ':';
        writeValue(out, it.value());
    }
    out += '}';
}

void writeValue(std::string &out, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        writeString(out, value.toString());
        return;
    case QMetaType::QVariantMap:
        writeMap(out, value.toMap());
        return;
    case QMetaType::QVariantList:
        writeList(out, value.toList());
        return;
    case QMetaType::Bool:
        out += value.toBool() ? "true" : "false";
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
            out += "null";
            return;
        }
        out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest).toStdString();
        return;
    }
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out += "null";
        return;
    default:
        // Anything else is written as Qt would write it.
        out += QJsonDocument(QJsonArray {QJsonValue::fromVariant(value)})
                   .toJson(QJsonDocument::Compact)
                   .mid(1)
                   .chopped(1);
        return;
    }
}

} // namespace

QByteArray FirstPageStore::jsonText(const QVariantList &list)
{
    // Appending byte by byte is the whole cost here; std::string keeps that cheap.
    std::string out;
    out.reserve(size_t(list.size()) * 512);
    writeList(out, list);
    return QByteArray::fromStdString(out);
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
    if (m_kindKey.isEmpty())
        return list;
    QVariantList own;
    own.reserve(list.size());
    for (const QVariant &item : list) {
        if (item.typeId() == QMetaType::QVariantMap && item.toMap().contains(m_kindKey))
            own.append(item);
    }
    return own;
}

bool FirstPageStore::save(const QVariantList &list) const
{
    // A row without the list's key is left out: stored, it would make the page read back
    // as another list's, and the rest of it lost offline.
    return m_store().replaceAll(m_table, {{m_column, QString::fromUtf8(jsonText(ownRows(list)))}});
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
