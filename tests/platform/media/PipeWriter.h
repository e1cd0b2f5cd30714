#pragma once

// Feeds a sound to the media backend through a named pipe, so that a test decides when the
// backend's readers get their bytes (or that they never do).

#include <QByteArray>
#include <QScopeGuard>

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pipewriter {

// Opens the writing end of the pipe at `path` once a reader has it open; -1 when no reader
// came before `deadline`.
inline int openWriter(const QByteArray &path, std::chrono::steady_clock::time_point deadline)
{
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

// Writes `bytes` and closes; false when the reader went before all were taken.
inline bool writeAll(int fd, const QByteArray &bytes)
{
    const bool done = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return done;
}

// Gives `bytes` to the first reader of the pipe at `path` (the player's look at a sound's
// header) within 10 s; false when none came.
inline bool feedFirstReader(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = openWriter(path, std::chrono::steady_clock::now() + std::chrono::seconds(10));
    if (fd < 0)
        return false;
    writeAll(fd, bytes); // the reader may go before all is read
    return true;
}

// A reader that goes early must not end the test with SIGPIPE; the old action comes back
// when the returned guard goes.
[[nodiscard]] inline auto ignoreBrokenPipes()
{
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    return qScopeGuard([previous] { std::signal(SIGPIPE, previous); });
}

} // namespace pipewriter
