#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>

// Fetches the picture that goes with a share. The page never waits for it: the answer comes
// later on the GUI thread, with the picture's encoded bytes, or empty when the address is not
// http(s), the download fails, takes longer than the time-out or grows past the size cap, or
// the bytes are no picture.
class SharePictureFetcher : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QByteArray &picture)>;

    static constexpr int kDefaultTimeoutMs = 8000;
    static constexpr qint64 kDefaultMaxBytes = 4 * 1024 * 1024;

    explicit SharePictureFetcher(QObject *parent = nullptr);

    void setTimeout(int ms) { m_timeoutMs = ms; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    // `done` runs exactly once, unless this fetcher is destroyed first.
    void fetch(const QString &address, Done done);

private:
    int m_timeoutMs = kDefaultTimeoutMs;
    qint64 m_maxBytes = kDefaultMaxBytes;
};
