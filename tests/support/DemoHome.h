#pragma once

#include "TestHome.h"

#include "demoserver/DemoContent.h"
#include "demoserver/DemoServer.h"

#include <QSignalSpy>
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

    // Makes the server's pictures, clips and videos; false if they are not all there within
    // the time.
    bool makeContent(int timeoutMs = 120000)
    {
        QSignalSpy done(&m_server.content(), &demo::DemoContent::finished);
        m_server.content().generate();
        return m_server.content().isFinished() || done.wait(timeoutMs);
    }

private:
    QTemporaryDir m_data;
    demo::DemoServer m_server;
    bool m_listening = false;
};

} // namespace testsupport
