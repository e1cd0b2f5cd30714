// The live tab's voice questions: holding "按住说话" records, the overlay follows the finger on
// and off the bar, and letting go on the bar (or the 61st second) sends the recording, cleaned
// and encoded to MP3, as a question of type "2" to the same reply target as a text question.
#include "V3PlayerViewController.h"

#include "common/CurrentUser.h"
#include "common/QDVFiles.h"
#include "common/QDVWire.h"
#include "common/voice/Mp3Encoder.h"
#include "feed/voice/HoldToTalkOverlay.h"
#include "network/QDVNetworkManager.h"
#include "platform/media/AudioRecorder.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/TableView.h"
#include "tabbar/content/core/QuestionPost.h"

#include <QPointer>

void V3PlayerViewController::luyinInit()
{
    m_holdToTalk = new HoldToTalkOverlay(view(), this);
    m_holdToTalk->recordingFilePath
        = QDV::getDocumentPath(QStringLiteral("%1/%2.caf").arg("TaviAmr", "amrFileluyin"));
    m_holdToTalk->amrFilePath
        = QDV::getDocumentPath(QStringLiteral("%1/%2.mp3").arg("TaviAmr", "amrFileluyin"));
    // Linear PCM, 11025 Hz, two channels, in the recorder's own container.
    m_holdToTalk->audioRecorder
        = platform::AudioRecorder::create(m_holdToTalk->recordingFilePath, {11025, 2});
    if (m_holdToTalk->audioRecorder)
        m_holdToTalk->audioRecorder->setParent(this);
    connect(m_holdToTalk, &HoldToTalkRecorder::limitReached, this, [this] {
        hideLuyin();
        spreakSend();
    });
    connect(m_holdToTalk, &HoldToTalkRecorder::processed, this,
            &V3PlayerViewController::voiceProcessed);
    connect(m_holdToTalk, &HoldToTalkOverlay::sendReleased, this, [this] { spreakSend(); });
    // Let go off the bar: the recording ends and is kept to itself.
    connect(m_holdToTalk, &HoldToTalkOverlay::cancelReleased, this, [this] {
        if (m_holdToTalk->isRecording)
            recordingButtonAction();
    });
}

HoldToTalkRecorder *V3PlayerViewController::holdToTalk() const
{
    return m_holdToTalk;
}

platform::ImageView *V3PlayerViewController::luyinImg() const
{
    return m_holdToTalk ? m_holdToTalk->luyinImg : nullptr;
}

platform::ImageView *V3PlayerViewController::luyin() const
{
    return m_holdToTalk ? m_holdToTalk->luyin : nullptr;
}

platform::ImageView *V3PlayerViewController::luyinCancle() const
{
    return m_holdToTalk ? m_holdToTalk->luyinCancle : nullptr;
}

void V3PlayerViewController::createYuyin()
{
    m_holdToTalk->createYuyin();

    // The hold-to-talk button: touch down, touch up inside, and the pan of a moving finger.
    if (m_bar) {
        connect(m_bar, &QuestionCommentBar::talkPressed, this, [this] { spreakLuyin(); });
        connect(m_bar, &QuestionCommentBar::talkReleasedInside, this, [this] { spreakCancle(); });
        connect(m_bar, &QuestionCommentBar::talkPanned, this,
                [this](const QPoint &at, bool ended) { handlePan(at, ended); });
    }
}

void V3PlayerViewController::hideLuyin()
{
    m_holdToTalk->hideLuyin();
}

void V3PlayerViewController::spreakLuyin()
{
    m_holdToTalk->showRecording();
    recordingButtonAction();
    // Nothing records (no microphone, or the last recording is still being encoded): no
    // overlay promises otherwise.
    if (!m_holdToTalk->isRecording)
        hideLuyin();
}

void V3PlayerViewController::spreakCancle()
{
    hideLuyin();
    spreakSend();
}

void V3PlayerViewController::spreakSend()
{
    if (m_holdToTalk && m_holdToTalk->isRecording) {
        m_voiceSendWanted = true;
        recordingButtonAction();
    }
    sendSound();
}

void V3PlayerViewController::handlePan(const QPoint &inView, bool ended)
{
    if (m_holdToTalk)
        m_holdToTalk->handlePan(inView.y(), ended);
}

void V3PlayerViewController::recordingButtonAction()
{
    if (!m_holdToTalk)
        return;
    if (m_holdToTalk->isRecording) {
        m_holdToTalk->stop(true);
        return;
    }
    // A new recording replaces whatever the last one left.
    if (m_holdToTalk->start()) {
        m_voiceSendWanted = false;
        m_voiceReady = false;
    }
}

void V3PlayerViewController::addTime()
{
    if (m_holdToTalk)
        m_holdToTalk->addTime();
}

bool V3PlayerViewController::abc()
{
    return m_holdToTalk
        && Mp3Encoder::encodeFile(m_holdToTalk->recordingFilePath, m_holdToTalk->amrFilePath);
}

void V3PlayerViewController::voiceProcessed(bool written, bool encoded)
{
    // A failed cleaning or encoding leaves nothing to post, and shows nothing.
    m_voiceReady = written && encoded;
    if (m_voiceSendWanted)
        sendSound();
}

void V3PlayerViewController::sendSound()
{
    // Only a recording let go on the bar (or ended by its time limit) is posted, and once:
    // after it went, or was kept back, a later release has nothing to send.
    if (!m_holdToTalk || !m_voiceSendWanted)
        return;
    if (CurrentUser::isGuest()) {
        m_voiceSendWanted = false;
        pushLogin();
        return;
    }
    // The request names the MP3 file, so it waits for the file to be complete.
    if (m_holdToTalk->isProcessing())
        return;
    const bool ready = m_voiceReady;
    m_voiceSendWanted = false;
    m_voiceReady = false;
    if (!ready)
        return;
    int &seconds = m_holdToTalk->luyinCount;
    if (seconds == 0)
        seconds = 1;
    const QVariantMap body = QuestionPost::bodyLeavingUnset(
        CurrentUser::userId(), m_bar ? m_bar->text() : QString(), QString::number(seconds),
        m_return_id, m_return_user_id, QStringLiteral("2"), m_demand_id);
    QVariantMap form = QDV::dataForm(body);
    form.insert(QStringLiteral("voice"), m_holdToTalk->amrFilePath);
    QPointer<V3PlayerViewController> guard(this);
    QDVNetworkManager::share()->V3postQuestion(
        form,
        [guard](const QVariant &, bool success) {
            if (guard && success)
                guard->voiceSent();
        },
        this);
}

void V3PlayerViewController::voiceSent()
{
    Toast::showTitle(QStringLiteral("1"), QStringLiteral("发送成功"), view(), 2.0f);
    // As after a text question, but the box keeps its text.
    loadList(List::Questions, m_questions.reload());
    if (!m_JBTable->isHidden())
        loadList(List::GuestReplies, m_guestReplies.reload());
}

void V3PlayerViewController::stopRecordingUnsent()
{
    // A recording running when the tab goes away ends there, neither processed nor sent.
    if (!m_holdToTalk || !m_holdToTalk->isRecording)
        return;
    hideLuyin();
    m_voiceSendWanted = false;
    m_holdToTalk->stop(false);
}

void V3PlayerViewController::pauseAction()
{
    if (m_holdToTalk)
        m_holdToTalk->pauseAction();
}
