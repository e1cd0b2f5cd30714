#include "HoldToTalkRecorder.h"

#include "common/voice/Mp3Encoder.h"
#include "common/voice/SpeexCodec.h"
#include "platform/core/Clock.h"
#include "platform/media/AudioRecorder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QThreadPool>

#include <functional>
#include <future>
#include <memory>

using platform::AudioSession;

namespace {
Q_LOGGING_CATEGORY(lcHoldToTalk, "velmora.voice.holdtotalk", QtInfoMsg)
} // namespace

HoldToTalkRecorder::HoldToTalkRecorder(QObject *parent)
    : QObject(parent)
{ }

HoldToTalkRecorder::~HoldToTalkRecorder()
{
    // A recording running when its owner goes ends with it, and the category goes back.
    if (isRecording)
        stop(false);
}

bool HoldToTalkRecorder::start()
{
    // The last recording's file is still being read; a new one would be written over it.
    if (isRecording || m_processing)
        return false;
    if (!recordingFilePath.isEmpty() && QFile::exists(recordingFilePath))
        QFile::remove(recordingFilePath);
    AudioSession &session = AudioSession::sharedInstance();
    oldSessionCategory = session.category();
    session.setCategory(AudioSession::Category::Record);
    const bool started
        = audioRecorder && audioRecorder->prepareToRecord() && audioRecorder->record();
    if (!started) {
        qCWarning(lcHoldToTalk) << "recorder did not start:" << recordingFilePath;
        session.setCategory(oldSessionCategory);
        return false;
    }
    isRecording = true;
    luyinCount = 0;
    dropTimer();
    luyinTimer = new platform::Timer(this);
    luyinTimer->setInterval(tickMs);
    connect(luyinTimer, &platform::Timer::timeout, this, &HoldToTalkRecorder::addTime);
    luyinTimer->start();
    return true;
}

void HoldToTalkRecorder::dropTimer()
{
    if (!luyinTimer)
        return;
    luyinTimer->stop();
    luyinTimer->deleteLater();
    luyinTimer = nullptr;
}

void HoldToTalkRecorder::stop(bool process)
{
    if (!isRecording)
        return;
    dropTimer();
    isRecording = false;
    if (audioRecorder)
        audioRecorder->stop();
    AudioSession::sharedInstance().setCategory(oldSessionCategory);
    if (!process)
        return;

    // Cleaning and encoding a minute of sound is long work: it runs on a worker, and only its
    // outcome comes back. An owner gone by then gets nothing.
    m_processing = true;
    const QString raw = recordingFilePath;
    const QString mp3 = amrFilePath;
    QPointer<HoldToTalkRecorder> self(this);
    QThreadPool::globalInstance()->start([self, raw, mp3] {
        const Outcome outcome = HoldToTalkRecorder::process(raw, mp3);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, outcome] {
                if (!self)
                    return;
                self->m_processing = false;
                Q_EMIT self->processed(outcome.written, outcome.encoded);
            },
            Qt::QueuedConnection);
    });
}

void HoldToTalkRecorder::addTime()
{
    if (luyinCount < maxTicks) {
        ++luyinCount;
        return;
    }
    Q_EMIT limitReached();
    // However the owner answered, no recording runs past its limit.
    stop(true);
}

namespace {
// Writes the cleaned recording over the raw one, atomically (which waits for the disk).
bool writeCleaned(const QString &raw, const QByteArray &cleaned)
{
    QSaveFile file(raw);
    return file.open(QIODevice::WriteOnly) && file.write(cleaned) == cleaned.size()
        && file.commit();
}
} // namespace

HoldToTalkRecorder::Outcome HoldToTalkRecorder::process(const QString &raw, const QString &mp3)
{
    Outcome outcome;
    // A recorder that wrote nothing leaves nothing to clean; the header alone is no recording.
    if (raw.isEmpty() || !QFileInfo(raw).isFile()) {
        qCWarning(lcHoldToTalk) << "no recording at" << raw;
        return outcome;
    }
    const QByteArray cleaned = SpeexCodec::share()->preprocessPCM(raw);
    if (cleaned.isNull())
        return outcome;

    // Writing the cleaned recording is mostly waiting for the disk: it goes to another worker,
    // where one is free, while the MP3 is encoded from the same bytes in memory. The MP3 takes
    // its place only once the recording stands written, as if it had been encoded from there.
    auto writing = std::make_shared<std::promise<bool>>();
    std::future<bool> written = writing->get_future();
    const std::function<void()> write = [writing, raw, cleaned] {
        writing->set_value(writeCleaned(raw, cleaned));
    };
    if (!QThreadPool::globalInstance()->tryStart(write))
        write();
    QSaveFile encoding(mp3);
    const bool encoded = !mp3.isEmpty() && encoding.open(QIODevice::WriteOnly)
        && Mp3Encoder::encode(cleaned, encoding);
    outcome.written = written.get();
    if (!outcome.written) {
        qCWarning(lcHoldToTalk) << "cleaned recording not written:" << raw;
        return outcome;
    }
    // A new MP3 replaces the earlier one in one step; after a failure none is left, so the
    // earlier recording's cannot be taken for this one.
    outcome.encoded = encoded && encoding.commit() && QFileInfo(mp3).size() > 0;
    if (!outcome.encoded) {
        if (!mp3.isEmpty() && QFileInfo::exists(mp3))
            QFile::remove(mp3);
        qCWarning(lcHoldToTalk) << "recording not encoded:" << mp3;
    }
    return outcome;
}
