#pragma once

#include "feed/voice/HoldToTalkRecorder.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

class V4playerViewController;

namespace platform {
class AudioPlayer;
class ImageView;
} // namespace platform

// Hold-to-talk voice comments on the video page: a recording indicator, a drag that sends
// inside the send band and cancels outside it, a recording of at most 60 one-second ticks,
// noise removal, MP3 encoding and the voice-comment payload.
//
// The page owns it but connects none of it: no control of the page calls these entry
// points, and the page makes no recorder, player or file paths. A screen that connects it
// hands it a recorder and both paths first. The payload is built and announced through
// soundBuilt(); no request is made with it. The recording road itself (recorder, tick,
// category, cleaning and encoding on a worker) is the hold-to-talk recorder it extends.
class VideoVoiceInput : public HoldToTalkRecorder
{
    Q_OBJECT
public:
    enum class PanState { Began, Changed, Ended };

    explicit VideoVoiceInput(V4playerViewController *page);
    ~VideoVoiceInput() override;

    // The indicator views on the page.
    void createYuyin();
    // The drag while holding, at `y` in the page's view.
    void handlePan(PanState state, qreal y);
    void spreakLuyin();
    // Hides the indicators and ends the recording without sending it.
    void spreakCancle();
    // Ends the recording, then builds the payload.
    void spreakSend();
    // The voice-comment payload: {"data": scrambled JSON, "voice": the MP3 path}; empty for
    // a guest, who is sent to sign-in instead.
    QVariantMap sendSound();
    // Starts a recording, or stops the running one (the argument of the phone is ignored).
    void recordingButtonAction();
    // Encodes the recording to MP3 at the MP3 path; false when that failed.
    bool abc();
    void pauseAction();
    // Tag 300 shows the voice bar, any other tag the text bar.
    void change(int senderTag);
    // The page is leaving: a running recording stops and is neither processed nor sent.
    void stopWithoutSending();

    // The send band of the drag: from view height - 37w to 33w below that, ends included.
    bool inSendBand(qreal y) const;

    platform::ImageView *luyinImg = nullptr;
    platform::ImageView *luyin = nullptr;
    platform::ImageView *luyinCancle = nullptr;
    QPointer<platform::AudioPlayer> audioPlayer;
    QString return_id;
    QString return_user_id;
    QString demand_id;
    QPointer<QWidget> barview2;

Q_SIGNALS:
    // A stopped recording was cleaned and encoded (true) or not; amrFilePath is final then.
    void recordingProcessed(bool ok);
    // sendSound() built a payload.
    void soundBuilt(const QVariantMap &form);

private:
    void startRecording();
    void stopRecording(bool process);
    void onProcessed(bool written, bool encoded);
    void hideIndicators();
    bool guestSentToSignIn(bool portraitFirst);

    V4playerViewController *m_page;
    bool m_sendWhenProcessed = false;
};
