#pragma once

#include "common/QDVText.h"

#include <QString>
#include <QUrl>

// Where the calls go. Every address is read from the environment when a request is made,
// so a test (or a user) can point the application elsewhere before the first call; each
// default is a loopback address, so nothing leaves the machine unless someone asks it to.
class ServerAddress
{
public:
    // The application's server, "http://host:port/" (VELMORA_SERVER).
    static QString base();
    // Base of the chat platform's user-information call, the part before "sns/userinfo"
    // (VELMORA_CHAT_API); by default "chat/" under the server base address.
    static QString chatApiBase();
    // Base of the multi-file upload test address, the part before "index.php/Test/index"
    // (VELMORA_UPLOAD_TEST); by default the server base address.
    static QString uploadTestBase();
    // Base of the alternative request manager, the part paths are appended to
    // (VELMORA_LO_BASE).
    static QString alternativeBase();

    // The server base address followed directly by `path`.
    static QUrl urlFor(const QString &path);
    // The server base address, `path` (which ends in "?data=" or "/?data="), and the Base64
    // of `query` unescaped, as the server expects it.
    static QUrl urlForQuery(const QString &path, const QString &query);

    static constexpr const char *defaultBase = QDV::defaultServerBase;
};
