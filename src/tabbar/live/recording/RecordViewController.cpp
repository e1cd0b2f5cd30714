#include "RecordViewController.h"

#include "common/voice/VoiceConverter.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThreadPool>

Q_LOGGING_CATEGORY(lcRecordScreen, "velmora.recorder", QtInfoMsg)

namespace {

QString inTaviAmr(const QString &name, const QString &type)
{
    return VoiceRecorderBaseVC::getPathByFileNameOfType(
        QStringLiteral("%1/%2").arg(QStringLiteral("TaviAmr"), name), type);
}

// Follow mode is set to what the recording needs, never flipped, so an unmatched start or
// stop cannot leave it reversed for the next conversion.
void setFollowing(bool on)
{
    if (VoiceConverter::isFollowing() != on)
        VoiceConverter::changeStu();
}

} // namespace

QThreadPool &RecordViewController::conversionQueue()
{
    static QThreadPool pool;
    return pool;
}

RecordViewController::RecordViewController(QObject *parent)
    : platform::ViewController(parent)
    , m_recorderVC(new ChatVoiceRecorderVC(this))
{
    m_recorderVC->setVrbDelegate(this);
}

RecordViewController::~RecordViewController()
{
    // The recording ends before follow mode does, and no conversion waits for a screen that
    // is gone; the workers finish on their own copies.
    if (m_recorderVC->isRecording())
        m_recorderVC->endRecord();
    setFollowing(false);
}

void RecordViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    m_isRecodring = false;
}

void RecordViewController::recordStart()
{
    startRecording(true);
}

void RecordViewController::recordLuyinStart()
{
    startRecording(false);
}

void RecordViewController::startRecording(bool markRecording)
{
    if (m_recorderVC->isRecording())
        recordStop();
    m_waitingStart = 0;
    if (markRecording)
        m_isRecodring = true;
    const QString name = VoiceRecorderBaseVC::getCurrentTimeString();
    if (m_filesInUse.contains(inTaviAmr(name, QStringLiteral("wav")))
        || m_filesInUse.contains(
            inTaviAmr(name + QStringLiteral("wavToAmr"), QStringLiteral("amr")))) {
        // The conversion of the last clip still reads or writes these files: recording over
        // them now would garble both copies.
        m_waitingStart = markRecording ? 2 : 1;
        return;
    }
    m_originWav = name;
    if (!m_recorderVC->beginRecordByFileName(m_originWav)) {
        // Nothing records, so no conversion may wait for the file to grow.
        m_isRecodring = false;
        return;
    }
    setFollowing(true);
    wavToAmrBtnPressed();
}

void RecordViewController::recordStop()
{
    m_isRecodring = false;
    m_waitingStart = 0;
    // The file is complete before follow mode ends, so the conversion reads all of it.
    m_recorderVC->endRecord();
    setFollowing(false);
}

void RecordViewController::wavToAmrBtnPressed()
{
    if (m_originWav.isEmpty())
        return;
    m_convertAmr = m_originWav + QStringLiteral("wavToAmr");
    const QString wav = inTaviAmr(m_originWav, QStringLiteral("wav"));
    const QString amr = inTaviAmr(m_convertAmr, QStringLiteral("amr"));
    convert({wav, amr}, amr, [wav, amr] { return VoiceConverter::wavToAmr(wav, amr) == 0; });
}

void RecordViewController::amrToWavBtnPressed()
{
    if (m_convertAmr.isEmpty())
        return;
    m_convertWav = m_originWav + QStringLiteral("amrToWav");
    qCInfo(lcRecordScreen, "%s", qUtf8Printable(m_convertWav));
    const QString amr = inTaviAmr(m_convertAmr, QStringLiteral("amr"));
    const QString wav
        = VoiceRecorderBaseVC::getPathByFileNameOfType(m_convertWav, QStringLiteral("wav"));
    convert({amr, wav}, wav, [amr, wav] { return VoiceConverter::amrToWav(amr, wav) == 1; });
}

void RecordViewController::playConvertWavBtnPressed()
{
    // Playing the decoded clip is left to a screen built on this one.
    Q_UNUSED(m_convertWav.length());
}

void RecordViewController::VoiceRecorderBaseVCRecordFinish(const QString &path,
                                                           const QString &fileName)
{
    Q_UNUSED(fileName);
    qCInfo(lcRecordScreen, "录音完成，文件路径:%s", qUtf8Printable(path));
    wavToAmrBtnPressed();
}

void RecordViewController::convert(const QStringList &files, const QString &outputPath,
                                   std::function<bool()> work)
{
    ++*m_running;
    for (const QString &file : files)
        ++m_filesInUse[file];
    conversionQueue().start([running = m_running, screen = QPointer<RecordViewController>(this),
                             files, outputPath, work = std::move(work)] {
        const bool ok = work();
        --*running;
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        // Checked on the GUI thread, where the screen lives: a screen that is gone hears
        // nothing.
        QMetaObject::invokeMethod(
            app,
            [screen, files, outputPath, ok] {
                if (!screen)
                    return;
                screen->conversionEnded(files);
                Q_EMIT screen->conversionFinished(outputPath, ok);
            },
            Qt::QueuedConnection);
    });
}

void RecordViewController::conversionEnded(const QStringList &files)
{
    for (const QString &file : files) {
        auto it = m_filesInUse.find(file);
        if (it != m_filesInUse.end() && --it.value() <= 0)
            m_filesInUse.erase(it);
    }
    if (m_waitingStart != 0)
        startRecording(m_waitingStart == 2);
}
