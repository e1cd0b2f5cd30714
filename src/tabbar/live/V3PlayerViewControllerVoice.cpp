// The live tab's voice questions: holding "按住说话" records, the overlay follows the finger on
// and off the bar, and letting go on the bar (or the 61st second) sends the recording, cleaned
// and encoded to MP3, as a question of type "2" to the same reply target as a text question.
#include "V3PlayerViewController.h"

#include "common/CurrentUser.h"
#include "common/QDVFiles.h"
#include "common/QDVWire.h"
#include "common/ui/QuestionCommentBar.h"
#include "common/ui/Toast.h"
#include "feed/voice/HoldToTalkRecorder.h"
#include "feed/voice/codec/Mp3Encoder.h"
#include "network/QDVNetworkManager.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "tabbar/content/core/QuestionPost.h"

#include <QPointer>

using platform::Screen;

void V3PlayerViewController::luyinInit()
{
    m_holdToTalk = new HoldToTalkRecorder(this);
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
}

void V3PlayerViewController::createYuyin()
{
    m_luyinImg = new platform::ImageView(platform::imageNamed("V3yuyinx1"), view());
    m_luyinImg->setObjectName("luyinImg");
    m_luyinImg->setGeometry(Screen::rect(77.5, 200, 165, 165));
    m_luyinImg->hide();

    m_luyin = new platform::ImageView(m_luyinImg);
    m_luyin->setObjectName("luyin");
    m_luyin->setGeometry(Screen::rect(0, 0, 165, 165));
    QList<QImage> frames;
    for (int i = 2; i <= 5; ++i)
        frames.append(platform::imageNamed(QStringLiteral("V3yuyinx%1").arg(i)));
    m_luyin->setAnimationImages(frames);
    m_luyin->setAnimationDuration(1000);
    m_luyin->startAnimating();

    m_luyinCancle = new platform::ImageView(platform::imageNamed("V3yuyinCancle"), view());
    m_luyinCancle->setObjectName("luyinCancle");
    m_luyinCancle->setGeometry(Screen::rect(77.5, 200, 165, 165));
    m_luyinCancle->hide();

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
    if (m_luyinImg)
        m_luyinImg->hide();
    if (m_luyinCancle)
        m_luyinCancle->hide();
}

void V3PlayerViewController::spreakLuyin()
{
    if (m_luyinImg)
        m_luyinImg->show();
    if (m_luyinCancle)
        m_luyinCancle->hide();
    recordingButtonAction();
    // Nothing records (no microphone, or the last recording is still being encoded): no
    // overlay promises otherwise.
    if (!m_holdToTalk || !m_holdToTalk->isRecording)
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
    const qreal top = view()->height() - Screen::w(37);
    const qreal y = inView.y();
    if (y >= top && y <= top + Screen::w(33)) {
        if (m_luyinImg)
            m_luyinImg->show();
        if (m_luyinCancle)
            m_luyinCancle->hide();
        if (ended) {
            hideLuyin();
            spreakSend();
        }
        return;
    }
    if (m_luyinCancle)
        m_luyinCancle->show();
    if (m_luyinImg)
        m_luyinImg->hide();
    if (ended) {
        hideLuyin();
        // Let go off the bar: the recording ends and is kept to itself.
        if (m_holdToTalk && m_holdToTalk->isRecording)
            recordingButtonAction();
    }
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
    if (m_audioPlayer) {
        m_audioPlayer->disconnect(this);
        m_audioPlayer->stop();
        m_audioPlayer->deleteLater();
        m_audioPlayer = nullptr;
    }
    if (m_holdToTalk)
        platform::AudioSession::sharedInstance().setCategory(m_holdToTalk->oldSessionCategory);
}
