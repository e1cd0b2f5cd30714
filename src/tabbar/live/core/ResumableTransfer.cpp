#include "ResumableTransfer.h"

#include "network/NetworkThreadStop.h"
#include "platform/core/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <atomic>

namespace {

std::atomic<qint64> sizeReadNs {0};
std::atomic<qint64> sizeReadCount {0};

// "bytes a-b/total": a and total; -1 where missing or unreadable.
void parseContentRange(const QByteArray &value, qint64 &from, qint64 &total)
{
    from = -1;
    total = -1;
    const QByteArray v = value.trimmed();
    if (!v.startsWith("bytes "))
        return;
    const QByteArray spec = v.mid(6).trimmed();
    const qsizetype slash = spec.indexOf('/');
    const QByteArray range = slash < 0 ? spec : spec.left(slash);
    if (slash >= 0) {
        bool ok = false;
        const qint64 t = spec.mid(slash + 1).trimmed().toLongLong(&ok);
        if (ok && t >= 0)
            total = t;
    }
    const qsizetype dash = range.indexOf('-');
    if (dash > 0) {
        bool ok = false;
        const qint64 f = range.left(dash).trimmed().toLongLong(&ok);
        if (ok && f >= 0)
            from = f;
    }
}

qint64 contentLengthOf(QNetworkReply *reply)
{
    if (!reply->hasRawHeader("Content-Length"))
        return -1;
    bool ok = false;
    const qint64 n = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

} // namespace

ResumableTransfer::ResumableTransfer(const QUrl &url, const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_path(filePath)
    , m_file(filePath)
{ }

ResumableTransfer::~ResumableTransfer()
{
    drop();
}

QNetworkAccessManager *ResumableTransfer::network()
{
    static QPointer<QNetworkAccessManager> shared;
    if (!shared) {
        shared = new QNetworkAccessManager(QCoreApplication::instance());
        stopNetworkThreadWithApplication(shared);
    }
    return shared;
}

qint64 ResumableTransfer::sizeReads()
{
    return sizeReadCount.load();
}

qint64 ResumableTransfer::sizeReadNanoseconds()
{
    return sizeReadNs.load();
}

qint64 ResumableTransfer::storedSize() const
{
    const QFileInfo info(m_path);
    return info.exists() ? info.size() : 0;
}

void ResumableTransfer::start()
{
    if (m_reply)
        return;
    m_failure = Failure::None;
    m_restarted = false;
    send();
}

void ResumableTransfer::send()
{
    m_decided = false;
    m_accepted = false;
    m_waiting = true;
    m_expected = -1;
    m_partEnd = -1;
    m_contentLength = -1;
    m_status = 0;
    const qint64 stored = storedSize();
    QNetworkRequest request(m_url);
    request.setRawHeader("Range", "bytes=" + QByteArray::number(stored) + '-');
    // A server whose file is no longer the one the stored bytes came from answers it whole.
    if (stored > 0 && !m_validator.isEmpty())
        request.setRawHeader("If-Range", m_validator);
    // The bytes on disk are the resource's own: a compressed answer would not fit them.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    m_reply = network()->get(request);
    // The network thread stops reading the connection while this much waits here, so a disk
    // slower than the network holds the server back rather than filling memory.
    m_reply->setReadBufferSize(readBufferBytes);
    // Read chunks as they come rather than holding the body in the reply.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &ResumableTransfer::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &ResumableTransfer::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ResumableTransfer::onFinished);
    // The network stack holds requests beyond its connections to a host back; the clock runs
    // only once this one has a connection of its own.
    const auto goneOut = [this] {
        m_waiting = false;
        restartTimer();
    };
    connect(m_reply, &QNetworkReply::socketStartedConnecting, this, goneOut);
    connect(m_reply, &QNetworkReply::requestSent, this, goneOut);
    if (m_timeoutMs > 0 && !m_timer) {
        m_timer = new platform::Timer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &platform::Timer::timeout, this, [this] { fail(Failure::TimedOut); });
    }
    if (m_timer)
        m_timer->stop();
}

void ResumableTransfer::stop()
{
    drop();
}

void ResumableTransfer::restartTimer()
{
    if (m_timer && m_timeoutMs > 0 && !m_waiting)
        m_timer->start(m_timeoutMs);
}

void ResumableTransfer::drop()
{
    if (m_timer)
        m_timer->stop();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        // Deleting a running reply cancels it; an abort() from inside the reply's own
        // signal would make it report its error twice.
        reply->deleteLater();
    }
    if (m_file.isOpen())
        m_file.close();
}

void ResumableTransfer::onMetaData()
{
    m_waiting = false;
    restartTimer();
    if (!m_decided && m_reply
        && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        decide();
}

bool ResumableTransfer::decide()
{
    m_decided = true;
    m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 stored = storedSize();
    const qint64 length = contentLengthOf(m_reply);
    m_contentLength = length;
    qint64 from = -1;
    qint64 total = -1;
    parseContentRange(m_reply->rawHeader("Content-Range"), from, total);
    QByteArray validator = m_reply->rawHeader("ETag").trimmed();
    if (validator.isEmpty())
        validator = m_reply->rawHeader("Last-Modified").trimmed();

    // The version of the stored bytes is known and the answer names another, by its size or
    // its validator: what is stored belongs to another file, and nothing may be spliced onto
    // it. A server that ignores If-Range answers a changed file of the same size this way.
    const bool otherSize = m_knownTotal > 0 && total >= 0 && total != m_knownTotal;
    const bool otherValidator
        = !m_validator.isEmpty() && !validator.isEmpty() && validator != m_validator;
    if ((m_status == 206 || m_status == 416) && stored > 0 && (otherSize || otherValidator)) {
        restartFromZero();
        return false;
    }

    bool whole = m_status == 200;
    if (m_status == 206 && from == 0) {
        // The whole resource from its first byte, though more was stored: as a 200.
        whole = true;
        m_expected = total >= 0 ? total : length;
        m_partEnd = length >= 0 ? length : -1;
    }
    if (m_status == 206 && !whole) {
        if (from != stored) {
            fail(Failure::Status);
            return false;
        }
        m_partEnd = length >= 0 ? stored + length : -1;
        m_expected = total >= 0 ? total : m_partEnd;
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            fail(Failure::File);
            return false;
        }
    } else if (whole) {
        if (m_status == 200) {
            m_expected = length;
            m_partEnd = length;
        }
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail(Failure::File);
            return false;
        }
    } else if (m_status == 416) {
        // Nothing follows the stored bytes: whole when the server names that very size.
        if (total >= 0 && total == stored) {
            m_expected = stored;
            m_knownTotal = stored;
            if (m_validator.isEmpty())
                m_validator = validator;
            m_accepted = true;
            Q_EMIT responded(stored, stored);
            if (m_reply)
                end(Failure::None);
        } else {
            fail(Failure::Status);
        }
        return false;
    } else {
        fail(Failure::Status);
        return false;
    }
    m_accepted = true;
    // A whole answer names the version the file now holds; a part continues the kept one and
    // names it only where none was kept.
    if (whole || m_validator.isEmpty())
        m_validator = validator;
    m_knownTotal = m_expected > 0 ? m_expected : 0;
    Q_EMIT responded(whole ? 0 : stored, m_expected);
    return m_reply != nullptr;
}

void ResumableTransfer::restartFromZero()
{
    // A server that names yet another size at once is not followed round in circles.
    if (m_restarted) {
        fail(Failure::Status);
        return;
    }
    // The stored bytes go; the next request asks for the whole file, with no If-Range.
    drop();
    if (!QFile::resize(m_path, 0) && storedSize() > 0) {
        end(Failure::File);
        return;
    }
    m_restarted = true;
    m_knownTotal = 0;
    m_validator.clear();
    send();
}

void ResumableTransfer::onReadyRead()
{
    if (!m_reply)
        return;
    restartTimer();
    if (!m_decided && !decide())
        return;
    if (!m_accepted || !m_reply)
        return;
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return;
    if (m_file.write(chunk) != chunk.size() || !m_file.flush()) {
        fail(Failure::File);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const qint64 stored = storedSize();
    sizeReadNs += clock.nsecsElapsed();
    ++sizeReadCount;
    Q_EMIT received(chunk.size(), stored);
}

void ResumableTransfer::onFinished()
{
    if (!m_reply)
        return;
    if (!m_decided && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        && !decide())
        return;
    if (!m_reply)
        return;
    if (m_accepted)
        onReadyRead();
    if (!m_reply)
        return;
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error != QNetworkReply::NoError || !m_accepted) {
        fail(m_status >= 400 || (!m_accepted && m_status != 0) ? Failure::Status
                                                               : Failure::Transport);
        return;
    }
    // A body of the length announced, or one ended by a clean close when none was.
    const qint64 stored = storedSize();
    if (m_partEnd >= 0 && stored != m_partEnd) {
        fail(Failure::Transport);
        return;
    }
    if (m_expected < 0)
        m_expected = stored;
    if (stored < m_expected) {
        // A part of the file, whole in itself: the rest is asked for at once. A part that
        // brought nothing would be asked for without end.
        if (m_status == 206 && m_contentLength > 0) {
            drop();
            send();
            return;
        }
        fail(Failure::Transport);
        return;
    }
    if (stored != m_expected) {
        fail(Failure::Transport);
        return;
    }
    end(Failure::None);
}

void ResumableTransfer::fail(Failure failure)
{
    end(failure);
}

void ResumableTransfer::end(Failure failure)
{
    m_failure = failure;
    drop();
    Q_EMIT finished(failure);
}
