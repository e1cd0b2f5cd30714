/*
 * Turns QVariant trees into property list XML and back. Reading goes from read through fromXml to
 * readValue, which calls itself for the contents of dict and array elements; writing goes from
 * write through toXml to writeValue, which recurses the same way. Both recursive helpers report
 * failure by returning false, and one false anywhere drops the whole result: the caller gets an
 * invalid QVariant or an empty byte array, never part of a list. No state is kept between calls;
 * the XML reader or writer passed down holds the position.
 */
#include "PropertyList.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace PropertyList {

namespace {

// Nesting deeper than any list of ours is taken as a broken or hostile file.
constexpr int maxDepth = 64;

bool readValue(QXmlStreamReader &xml, QVariant &out, int depth);

// Reads the element the reader stands on (a start element) into `out`.
bool readValue(QXmlStreamReader &xml, QVariant &out, int depth)
{
    // The root is read at depth 0 and each dict or array adds one, so a value at depth 64 is still
    // read and one at depth 65 fails the whole list.
    if (depth > maxDepth)
        return false;
    const QStringView name = xml.name();
    if (name == u"dict") {
        QVariantMap map;
        QString key;
        bool haveKey = false;
        // Keys and values alternate as sibling elements, and haveKey tells which of the two is
        // due. A value where a key is due, as in two values in a row, ends the reading.
        while (xml.readNextStartElement()) {
            if (!haveKey) {
                if (xml.name() != u"key")
                    return false;
                key = xml.readElementText();
                if (xml.hasError())
                    return false;
                haveKey = true;
                continue;
            }
            QVariant value;
            if (!readValue(xml, value, depth + 1))
                return false;
            // A key that occurs twice keeps its last value, as insert replaces the earlier one.
            map.insert(key, value);
            haveKey = false;
        }
        // The loop also ends on a parse error, so the reader has to be asked; a key still waiting
        // for its value is refused as well.
        if (haveKey || xml.hasError())
            return false;
        out = map;
        return true;
    }
    if (name == u"array") {
        QVariantList list;
        while (xml.readNextStartElement()) {
            QVariant value;
            if (!readValue(xml, value, depth + 1))
                return false;
            list.append(value);
        }
        if (xml.hasError())
            return false;
        out = list;
        return true;
    }
    if (name == u"true" || name == u"false") {
        const bool value = name == u"true";
        // Moves the reader to the end tag. Without it the caller's next readNextStartElement would
        // begin inside this element and lose its place among the siblings.
        xml.skipCurrentElement();
        out = value;
        return !xml.hasError();
    }
    // The kinds left are all plain text. readElementText consumes the end tag and raises an error
    // when it meets a child element, so a string with markup in it is refused.
    const QString text = xml.readElementText();
    if (xml.hasError())
        return false;
    if (name == u"string") {
        out = text;
        return true;
    }
    if (name == u"integer") {
        bool ok = false;
        // Numbers may have white space around them. Text that is no number, or is outside the
        // qint64 range, clears ok and so fails the list.
        const qint64 value = text.trimmed().toLongLong(&ok);
        out = value;
        return ok;
    }
    if (name == u"real") {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        out = value;
        return ok;
    }
    if (name == u"data") {
        QByteArray base64 = text.toLatin1();
        // Base64 in a list is often wrapped and indented, and the strict decoding below would stop
        // at the first blank or line break.
        base64.replace(' ', "").replace('\n', "").replace('\t', "").replace('\r', "");
        const auto decoded
            = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        out = *decoded;
        return true;
    }
    return false;
}

// Writes one value and, for containers, everything in it. On false the elements opened so far stay
// open, so the caller must throw the output away.
bool writeValue(QXmlStreamWriter &xml, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        xml.writeTextElement(QStringLiteral("string"), value.toString());
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits are enough for any double to read back as exactly the same number.
        xml.writeTextElement(QStringLiteral("real"), QString::number(value.toDouble(), 'g', 17));
        return true;
    case QMetaType::Bool:
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    case QMetaType::QByteArray:
        xml.writeTextElement(QStringLiteral("data"),
                             QString::fromLatin1(value.toByteArray().toBase64()));
        return true;
    case QMetaType::QVariantMap: {
        xml.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            xml.writeTextElement(QStringLiteral("key"), it.key());
            if (!writeValue(xml, it.value()))
                return false;
        }
        xml.writeEndElement();
        return true;
    }
    case QMetaType::QVariantList: {
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant &item : value.toList()) {
            if (!writeValue(xml, item))
                return false;
        }
        xml.writeEndElement();
        return true;
    }
    default:
        break;
    }
    // Dict is a registered type of our own with no constant to switch on, so it is compared by its
    // run-time id. Its entries go out in list order, repeated keys included.
    if (value.canConvert<Dict>() && value.typeId() == qMetaTypeId<Dict>()) {
        xml.writeStartElement(QStringLiteral("dict"));
        for (const auto &entry : value.value<Dict>().entries) {
            xml.writeTextElement(QStringLiteral("key"), entry.first);
            if (!writeValue(xml, entry.second))
                return false;
        }
        xml.writeEndElement();
        return true;
    }
    return false;
}

} // namespace

QVariant fromXml(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != u"plist")
        return {};
    if (!xml.readNextStartElement())
        return {};
    QVariant root;
    if (!readValue(xml, root, 0))
        return {};
    // Nothing but the end of the plist element may follow the root.
    if (xml.readNextStartElement() || xml.hasError())
        return {};
    // Runs on to the end of the document, because text or a second element after the closing plist
    // tag only shows up as an error once it is parsed.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return {};
    return root;
}

QVariant read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromXml(file.readAll());
}

QByteArray toXml(const QVariant &root)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1); // one tab, as the platform writes it
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    // Returning here discards the half-written text in `out`; write takes the empty result as a
    // failure and leaves the file on disk alone.
    if (!writeValue(xml, root))
        return {};
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

bool write(const QString &path, const QVariant &root)
{
    const QByteArray xml = toXml(root);
    if (xml.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here: QSaveFile remembers a failed write, and commit then returns
    // false and keeps the old file.
    file.write(xml);
    return file.commit();
}

} // namespace PropertyList
