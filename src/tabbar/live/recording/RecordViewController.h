#pragma once

#include "ChatVoiceRecorderVC.h"
#include "VoiceRecorderBaseVCDelegate.h"

#include "platform/ui/ViewController.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

namespace platform {
class AudioPlayer;
class Button;
class Timer;
} // namespace platform

// Records a clip named after the current time and converts it to AMR-NB while it grows,
// and converts the AMR copy back to WAV. Conversions run on the recorder's own queue with
// their own copies of the paths; the screen builds no views.
class RecordViewController
    : public platform::ViewController
    , public VoiceRecorderBaseVCDelegate
{
    Q_OBJECT
public:
    explicit RecordViewController(QObject *parent = nullptr);
    ~RecordViewController() override;

    ChatVoiceRecorderVC *recorderVC() const { return m_recorderVC; }
    QString originWav() const { return m_originWav; }
    QString convertAmr() const { return m_convertAmr; }
    QString convertWav() const { return m_convertWav; }
    bool isRecodring() const { return m_isRecodring; }

    // Records a new clip and converts it as it grows (a recording still running is stopped
    // first). `recordLuyinStart` does the same without marking the screen as recording. A
    // clip of the same clock second as one still being converted has the same name: its
    // recording starts only when that conversion has let go of the files.
    void recordStart();
    void recordLuyinStart();
    // Ends the recording; the running conversion then finishes with the whole file.
    void recordStop();
    void wavToAmrBtnPressed();
    void amrToWavBtnPressed();
    void playConvertWavBtnPressed();
    void VoiceRecorderBaseVCRecordFinish(const QString &path, const QString &fileName) override;

    // Conversions started by this screen that have not ended yet. Any thread.
    int conversionsRunning() const { return m_running->load(); }
    // The recorder screens' own queue: a live conversion holds a thread for the whole
    // recording, so it takes none from the shared pool.
    static QThreadPool &conversionQueue();

    // Not made by the screen; kept for a screen built on it.
    QPointer<platform::Button> recordBtn;
    platform::AudioPlayer *player = nullptr;
    platform::Timer *timer = nullptr;

Q_SIGNALS:
    // A conversion wrote `outputPath` (ok) or gave nothing.
    void conversionFinished(const QString &outputPath, bool ok);

protected:
    void viewDidLoad() override;

private:
    void startRecording(bool markRecording);
    void convert(const QStringList &files, const QString &outputPath, std::function<bool()> work);
    void conversionEnded(const QStringList &files);

    // The files that conversions of this screen read or write now, with their counts.
    QHash<QString, int> m_filesInUse;
    // A start that waits for a conversion to let go of its name's files: 0 none, 1 without
    // and 2 with the recording mark.
    int m_waitingStart = 0;

    ChatVoiceRecorderVC *m_recorderVC = nullptr;
    QString m_originWav;
    QString m_convertAmr;
    QString m_convertWav;
    bool m_isRecodring = false;
    // Shared with the workers, which may outlive the screen.
    std::shared_ptr<std::atomic<int>> m_running = std::make_shared<std::atomic<int>>(0);
};
