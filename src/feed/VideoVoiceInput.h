#pragma once

#include "feed/voice/HoldToTalkOverlay.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

class QuestionCommentBar;

// Hold-to-talk voice comments on the video page: a recording indicator, a drag that sends
// inside the send band and cancels outside it, a recording of at most 60 one-second ticks,
// noise removal, MP3 encoding and the voice-comment payload.
//
// The page owns it but connects none of it: no control of the page calls these entry
// points, and the page makes no recorder, player or file paths. A screen that connects it
// hands it a recorder and both paths first. The payload is built and announced through
// soundBuilt(); no request is made with it. The overlay and the recording road (recorder,
// tick, category, cleaning and encoding on a worker) are the hold-to-talk overlay it extends.
//
// It knows the page only by its view and its comment box; what it asks of the video and of
// the navigation it asks through its signals.
class VideoVoiceInput : public HoldToTalkOverlay
{
    Q_OBJECT
public:
    enum class PanState { Began, Changed, Ended };

    // The overlay lies on `view`; the payload's text is that of `box`, whose bars change()
    // exchanges.
    VideoVoiceInput(QWidget *view, QuestionCommentBar *box, QObject *parent);
    ~VideoVoiceInput() override;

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
    // Tag 300 shows the voice bar, any other tag the text bar.
    void change(int senderTag);
    // The page is leaving: a running recording stops and is neither processed nor sent.
    void stopWithoutSending();

    QString return_id;
    QString return_user_id;
    QString demand_id;
    QPointer<QWidget> barview2;

Q_SIGNALS:
    // A stopped recording was cleaned and encoded (true) or not; amrFilePath is final then.
    void recordingProcessed(bool ok);
    // sendSound() built a payload.
    void soundBuilt(const QVariantMap &form);
    // A recording starts: the video pauses for it.
    void pauseVideo();
    // A recording was kept: the video plays on.
    void resumeVideo();
    // The voice bar comes: the player's own controls go.
    void hideVideoControls();
    // A guest is to sign in, the page turned upright first when `portraitFirst`.
    void signInWanted(bool portraitFirst);

private:
    void startRecording();
    void stopRecording(bool process);
    void onProcessed(bool written, bool encoded);
    bool guestSentToSignIn(bool portraitFirst);

    QPointer<QuestionCommentBar> m_box;
    bool m_sendWhenProcessed = false;
};
