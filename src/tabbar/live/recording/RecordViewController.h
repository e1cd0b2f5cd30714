#pragma once

#include "ChatVoiceRecorderVC.h"
#include "VoiceRecorderBaseVCDelegate.h"

#include "platform/ui/ViewController.h"

#include <QPointer>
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
    // first). `recordLuyinStart` does the same without marking the screen as recording.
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
    void convert(const QString &outputPath, std::function<bool()> work);

    ChatVoiceRecorderVC *m_recorderVC = nullptr;
    QString m_originWav;
    QString m_convertAmr;
    QString m_convertWav;
    bool m_isRecodring = false;
    // Shared with the workers, which may outlive the screen.
    std::shared_ptr<std::atomic<int>> m_running = std::make_shared<std::atomic<int>>(0);
};
