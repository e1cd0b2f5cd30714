#pragma once

#include "TestHome.h"
#include "WallTime.h"

#include "demoserver/DemoContent.h"
#include "demoserver/DemoServer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

namespace testsupport {

// The local demo server in a data folder of its own, listening on loopback, with a fresh
// application home pointed at it. Verification codes go to `printer`, or nowhere. Tests that
// include this link velmora_demoserver.
class DemoHome
{
public:
    explicit DemoHome(std::function<void(const QString &)> printer = {})
        : m_server(m_data.path())
    {
        m_server.setCodePrinter(printer ? std::move(printer) : [](const QString &) {});
        m_listening = m_data.isValid() && m_server.listenOnLoopback(0);
        if (m_listening)
            useFreshHome(m_server.baseUrl());
    }

    bool isListening() const { return m_listening; }
    demo::DemoServer &server() { return m_server; }

    // Makes the server's pictures, clips and videos; false if their making stood still (no
    // byte more in the media folder) for the long limit before they were all there. Beside a
    // saturated machine the making takes minutes, which only its standing still bounds.
    bool makeContent()
    {
        m_server.content().generate();
        const QString dir = m_server.content().mediaDir();
        return waitWhileItGoesOn([this] { return m_server.content().isFinished(); },
                                 [dir] { return mediaBytes(dir); });
    }

    // The bytes in a media folder, the parts still being written included: how far the making
    // of the media has come.
    static qint64 mediaBytes(const QString &dir)
    {
        qint64 bytes = 0;
        const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo &file : files)
            bytes += file.size();
        return bytes;
    }

private:
    QTemporaryDir m_data;
    demo::DemoServer m_server;
    bool m_listening = false;
};

} // namespace testsupport
