/*
 * Drives hold-to-talk voice comments from the press to a finished payload. A press shows the
 * indicator and starts the recorder; a release stops it and either sends or drops the result.
 * Sending may have to wait: m_sendWhenProcessed remembers the wish while the recording is being
 * cleaned and encoded, and onProcessed() then builds the payload. The payload leaves through
 * soundBuilt(), and the video and the navigation are asked through signals as well.
 */
#include "VideoVoiceInput.h"

#include "app/state/DefaultsKeys.h"
#include "common/CurrentUser.h"
#include "common/QDV.h"
#include "common/voice/Mp3Encoder.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/View.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVoiceInput, "velmora.voiceinput", QtInfoMsg)

namespace {

QString userId()
{
    return CurrentUser::userId();
}

} // namespace

VideoVoiceInput::VideoVoiceInput(QWidget *view, QuestionCommentBar *box, QObject *parent)
    : HoldToTalkOverlay(view, parent)
    , m_box(box)
{
    connect(this, &HoldToTalkRecorder::processed, this, &VideoVoiceInput::onProcessed);
    connect(this, &HoldToTalkRecorder::limitReached, this, [this] {
        hideLuyin();
        spreakSend();
    });
    connect(this, &HoldToTalkOverlay::sendReleased, this, &VideoVoiceInput::spreakSend);
    connect(this, &HoldToTalkOverlay::cancelReleased, this, [this] {
        // recordingButtonAction() is a toggle, so without this check a cancel with nothing running
        // would start a recording.
        if (isRecording)
            recordingButtonAction();
    });
}

VideoVoiceInput::~VideoVoiceInput() = default;

void VideoVoiceInput::handlePan(PanState state, qreal y)
{
    HoldToTalkOverlay::handlePan(y, state == PanState::Ended);
}

void VideoVoiceInput::spreakLuyin()
{
    showRecording();
    recordingButtonAction();
}

void VideoVoiceInput::spreakCancle()
{
    // Cancelling keeps the recording to itself: it stops, and nothing is sent.
    hideLuyin();
    if (isRecording)
        recordingButtonAction();
}

void VideoVoiceInput::spreakSend()
{
    if (isRecording)
        recordingButtonAction();
    // The payload names the MP3 file, so it waits for the encoding of the recording.
    if (isProcessing()) {
        m_sendWhenProcessed = true;
        return;
    }
    sendSound();
}

void VideoVoiceInput::recordingButtonAction()
{
    if (isRecording)
        stopRecording(true);
    else
        startRecording();
}

void VideoVoiceInput::startRecording()
{
    // The last recording's file is still being read; a new one would be written over it.
    if (isProcessing())
        return;
    // Emitted before the recorder starts, so a directly connected player is already paused when
    // recording begins.
    Q_EMIT pauseVideo();
    HoldToTalkRecorder::start();
}

void VideoVoiceInput::stopRecording(bool process)
{
    if (!isRecording)
        return;
    stop(process);
    // Only a recording that goes on to processing sets the video going again; when the page is
    // leaving, no resume is asked for.
    if (process)
        Q_EMIT resumeVideo();
}

void VideoVoiceInput::onProcessed(bool written, bool encoded)
{
    // Without an MP3 the payload names no file rather than a missing or broken one.
    if (!written || !encoded) {
        qCWarning(lcVoiceInput) << "recording not encoded:" << recordingFilePath;
        amrFilePath.clear();
    }
    Q_EMIT recordingProcessed(written && encoded);
    if (m_sendWhenProcessed) {
        // Cleared before sending, so one release leads to one payload.
        m_sendWhenProcessed = false;
        sendSound();
    }
}

bool VideoVoiceInput::abc()
{
    return Mp3Encoder::encodeFile(recordingFilePath, amrFilePath);
}

bool VideoVoiceInput::guestSentToSignIn(bool portraitFirst)
{
    if (userId() != DefaultsKeys::guestUserId)
        return false;
    Q_EMIT signInWanted(portraitFirst);
    return true;
}

QVariantMap VideoVoiceInput::sendSound()
{
    if (guestSentToSignIn(false))
        return {};
    const QString text = m_box && m_box->speakInput ? m_box->speakInput->text() : QString();
    // A recording that ends before the first tick counts 0 and is reported as 1; a count of 7
    // stays 7.
    if (luyinCount == 0)
        luyinCount = 1;
    const QVariantMap params {
        {"user_id", userId()},
        {"content", QDV::getChangeStr(text)},
        {"voice_time", QString::number(luyinCount)},
        {"return_id", return_id},
        {"return_user_id", return_user_id},
        {"type", QStringLiteral("2")},
        {"demand_id", demand_id},
    };
    QVariantMap form = QDV::dataForm(params);
    // Added after dataForm(), so the path stands beside the encoded fields and not among them. It
    // is empty when the encoding failed.
    form.insert(QStringLiteral("voice"), amrFilePath);
    Q_EMIT soundBuilt(form);
    return form;
}

void VideoVoiceInput::change(int senderTag)
{
    if (guestSentToSignIn(true))
        return;
    if (senderTag == 300) {
        if (m_box)
            platform::Keyboard::resignFirstResponder(m_box->speakInput);
        Q_EMIT hideVideoControls();
        if (barview2)
            barview2->show();
        if (m_box)
            m_box->barView->hide();
        return;
    }
    if (m_box)
        m_box->speakInput->setFocus(Qt::OtherFocusReason);
    if (barview2)
        barview2->hide();
    if (m_box)
        m_box->barView->show();
}

void VideoVoiceInput::stopWithoutSending()
{
    // Cleared even when nothing is recording: a recording released just before may still be
    // encoding, and onProcessed() would otherwise send it after the page has gone.
    m_sendWhenProcessed = false;
    if (!isRecording)
        return;
    hideLuyin();
    stopRecording(false);
}
