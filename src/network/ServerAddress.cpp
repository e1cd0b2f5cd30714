#include "ServerAddress.h"

#include "common/QDV.h"

namespace {

QString fromEnvironment(const char *name, const QString &fallback, bool endsWithSlash)
{
    QString value = qEnvironmentVariable(name).trimmed();
    if (value.isEmpty())
        value = fallback;
    if (endsWithSlash && !value.endsWith('/'))
        value += '/';
    return value;
}

} // namespace

QString ServerAddress::base()
{
    return QDV::serverBase();
}

QString ServerAddress::chatApiBase()
{
    // The demo server answers the user-information call under "chat/" of its own address, so
    // outside-platform sign-in works end to end against whichever server VELMORA_SERVER names.
    return fromEnvironment("VELMORA_CHAT_API", base() + "chat/", true);
}

QString ServerAddress::uploadTestBase()
{
    return fromEnvironment("VELMORA_UPLOAD_TEST", base(), true);
}

QString ServerAddress::alternativeBase()
{
    // Paths given to the alternative manager begin with "/", so no slash is added here.
    return fromEnvironment("VELMORA_LO_BASE", QStringLiteral("http://127.0.0.1:8080/jiekou"),
                           false);
}

QUrl ServerAddress::urlFor(const QString &path)
{
    return QUrl::fromEncoded((base() + path).toUtf8(), QUrl::TolerantMode);
}

QUrl ServerAddress::urlForQuery(const QString &path, const QString &query)
{
    // fromEncoded keeps "+", "/" and "=" of the Base64 exactly as they are; the server
    // decodes the text behind "data=" without any percent-decoding.
    return QUrl::fromEncoded((base() + path + QDV::base64Encode(query)).toUtf8(),
                             QUrl::TolerantMode);
}
