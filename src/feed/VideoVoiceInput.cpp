#include "VideoVoiceInput.h"

#include "V4playerViewController.h"
#include "VideoCommentList.h"
#include "app/state/DefaultsKeys.h"
#include "common/CurrentUser.h"
#include "common/QDV.h"
#include "feed/player/JRPlayerView.h"
#include "feed/voice/codec/Mp3Encoder.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "usercentre/V3LoginViewController.h"

#include <QLoggingCategory>

using platform::AudioSession;
using platform::Screen;

Q_LOGGING_CATEGORY(lcVoiceInput, "velmora.voiceinput", QtInfoMsg)

namespace {

QString userId()
{
    return CurrentUser::userId();
}

} // namespace

VideoVoiceInput::VideoVoiceInput(V4playerViewController *page)
    : HoldToTalkRecorder(page)
    , m_page(page)
{
    connect(this, &HoldToTalkRecorder::processed, this, &VideoVoiceInput::onProcessed);
    connect(this, &HoldToTalkRecorder::limitReached, this, [this] {
        hideIndicators();
        spreakSend();
    });
}

VideoVoiceInput::~VideoVoiceInput() = default;

void VideoVoiceInput::createYuyin()
{
    QWidget *root = m_page->view();
    luyinImg = new platform::ImageView(platform::imageNamed("V3yuyinx1"), root);
    luyinImg->setObjectName("luyinImg");
    luyinImg->setGeometry(Screen::rect(77.5, 200, 165, 165));
    luyinImg->hide();

    luyin = new platform::ImageView(luyinImg);
    luyin->setObjectName("luyin");
    luyin->setGeometry(Screen::rect(0, 0, 165, 165));
    QList<QImage> frames;
    for (int i = 2; i <= 5; ++i)
        frames.append(platform::imageNamed(QStringLiteral("V3yuyinx%1").arg(i)));
    luyin->setAnimationImages(frames);
    luyin->setAnimationDuration(1000);
    luyin->startAnimating();

    luyinCancle = new platform::ImageView(platform::imageNamed("V3yuyinCancle"), root);
    luyinCancle->setObjectName("luyinCancle");
    luyinCancle->setGeometry(Screen::rect(77.5, 200, 165, 165));
    luyinCancle->hide();
}

bool VideoVoiceInput::inSendBand(qreal y) const
{
    const qreal top = m_page->view()->height() - Screen::w(37);
    return y >= top && y <= top + Screen::w(33);
}

void VideoVoiceInput::hideIndicators()
{
    if (luyinImg)
        luyinImg->hide();
    if (luyinCancle)
        luyinCancle->hide();
}

void VideoVoiceInput::handlePan(PanState state, qreal y)
{
    const bool ended = state == PanState::Ended;
    if (inSendBand(y)) {
        if (luyinImg)
            luyinImg->show();
        if (luyinCancle)
            luyinCancle->hide();
        if (ended) {
            hideIndicators();
            spreakSend();
        }
        return;
    }
    if (luyinCancle)
        luyinCancle->show();
    if (luyinImg)
        luyinImg->hide();
    if (ended) {
        hideIndicators();
        if (isRecording)
            recordingButtonAction();
    }
}

void VideoVoiceInput::spreakLuyin()
{
    if (luyinImg)
        luyinImg->show();
    if (luyinCancle)
        luyinCancle->hide();
    recordingButtonAction();
}

void VideoVoiceInput::spreakCancle()
{
    // Cancelling keeps the recording to itself: it stops, and nothing is sent.
    hideIndicators();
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
    if (JRPlayerView *player = m_page->player())
        player->pause();
    HoldToTalkRecorder::start();
}

void VideoVoiceInput::stopRecording(bool process)
{
    if (!isRecording)
        return;
    stop(process);
    if (!process)
        return;
    if (JRPlayerView *player = m_page->player())
        player->play();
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
    if (portraitFirst)
        m_page->interfaceOrientation(1);
    m_page->navigationController()->pushViewController(new V3LoginViewController, true);
    return true;
}

QVariantMap VideoVoiceInput::sendSound()
{
    if (guestSentToSignIn(false))
        return {};
    const QString text = m_page->comments && m_page->comments->speakInput
        ? m_page->comments->speakInput->text()
        : QString();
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
    form.insert(QStringLiteral("voice"), amrFilePath);
    Q_EMIT soundBuilt(form);
    return form;
}

void VideoVoiceInput::pauseAction()
{
    if (audioPlayer) {
        audioPlayer->disconnect(this);
        audioPlayer->stop();
        audioPlayer->deleteLater();
        audioPlayer = nullptr;
    }
    AudioSession::sharedInstance().setCategory(oldSessionCategory);
}

void VideoVoiceInput::change(int senderTag)
{
    if (guestSentToSignIn(true))
        return;
    VideoCommentList *comments = m_page->comments;
    if (senderTag == 300) {
        if (comments)
            platform::Keyboard::resignFirstResponder(comments->speakInput);
        if (JRPlayerView *player = m_page->player()) {
            player->setSmallAppear(true);
            player->sreenControl();
        }
        if (barview2)
            barview2->show();
        if (comments)
            comments->barView->hide();
        return;
    }
    if (comments)
        comments->speakInput->setFocus(Qt::OtherFocusReason);
    if (barview2)
        barview2->hide();
    if (comments)
        comments->barView->show();
}

void VideoVoiceInput::stopWithoutSending()
{
    m_sendWhenProcessed = false;
    if (!isRecording)
        return;
    hideIndicators();
    stopRecording(false);
}
