#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// The wire text of requests and replies. Texts count UTF-16 code units; "no text" is the
// null QString and "nothing" an invalid QVariant.
namespace QDV {

// Pretty-printed JSON of `dict`; the null QString when a value cannot be written as JSON.
QString dictionaryToJson(const QVariantMap &dict);
// Request payload scrambling and its inverse (the server side and tests use the inverse).
QString jiami(const QString &text);
QString jiemi(const QString &payload);
// jiemi() of a payload's bytes, decoded where they lie: the UTF-8 bytes of the text, or
// nothing when `payload` is no payload. A server reads a large body with it, without the
// copies its texts would cost.
std::optional<QByteArray> jiemiBytes(QByteArray payload);
// Standard Base64 of the UTF-8 bytes; a lone surrogate is converted lossily.
QString base64Encode(const QString &text);
// The text whose UTF-8 bytes `base64` encodes; no text for bad Base64 or bad UTF-8.
QString decodedStr(const QString &base64);
// A reply's JSON object (QVariantMap) or array (QVariantList); nothing otherwise.
QVariant QDVJSONValue(const QString &text);
// Whether a reply is taken for an HTML page.
bool isDiv(const QString &text);

// The form every scrambled request sends: one field "data" holding jiami() of the JSON of
// `parameters`.
QVariantMap dataForm(const QVariantMap &parameters);

} // namespace QDV
