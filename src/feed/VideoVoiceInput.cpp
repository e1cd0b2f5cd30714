#include "VideoVoiceInput.h"

#include "V4playerViewController.h"
#include "VideoCommentList.h"
#include "app/state/DefaultsKeys.h"
#include "common/CurrentUser.h"
#include "common/QDV.h"
#include "feed/player/JRPlayerView.h"
#include "feed/voice/codec/Mp3Encoder.h"
#include "feed/voice/codec/SpeexCodec.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioRecorder.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "usercentre/V3LoginViewController.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QThreadPool>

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
    : QObject(page)
    , m_page(page)
{ }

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
    if (m_processing) {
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
    if (m_processing)
        return;
    if (JRPlayerView *player = m_page->player())
        player->pause();
    isRecording = true;
    if (!recordingFilePath.isEmpty() && QFile::exists(recordingFilePath))
        QFile::remove(recordingFilePath);
    AudioSession &session = AudioSession::sharedInstance();
    oldSessionCategory = session.category();
    session.setCategory(AudioSession::Category::Record);
    if (audioRecorder) {
        audioRecorder->prepareToRecord();
        audioRecorder->record();
    }
    luyinCount = 0;
    if (luyinTimer) {
        luyinTimer->stop();
        luyinTimer->deleteLater();
    }
    luyinTimer = new platform::Timer(this);
    luyinTimer->setInterval(tickMs);
    connect(luyinTimer, &platform::Timer::timeout, this, [this] { addTime(); });
    luyinTimer->start();
}

void VideoVoiceInput::stopRecording(bool process)
{
    if (luyinTimer) {
        luyinTimer->stop();
        luyinTimer->deleteLater();
        luyinTimer = nullptr;
    }
    isRecording = false;
    if (audioRecorder)
        audioRecorder->stop();
    AudioSession::sharedInstance().setCategory(oldSessionCategory);
    if (!process)
        return;

    // Cleaning and encoding a minute of sound is long work: it runs on a worker, and the
    // payload waits for it.
    m_processing = true;
    const QString raw = recordingFilePath;
    const QString mp3 = amrFilePath;
    QPointer<VideoVoiceInput> self(this);
    QThreadPool::globalInstance()->start([self, raw, mp3] {
        const QByteArray cleaned = SpeexCodec::share()->preprocessPCM(raw);
        bool written = false;
        if (!cleaned.isNull() && !raw.isEmpty()) {
            QSaveFile file(raw);
            written = file.open(QIODevice::WriteOnly) && file.write(cleaned) == cleaned.size()
                && file.commit();
        }
        const bool encoded = written && Mp3Encoder::encodeFile(raw, mp3);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, written, encoded] {
                if (self)
                    self->processed(written, encoded);
            },
            Qt::QueuedConnection);
    });

    if (JRPlayerView *player = m_page->player())
        player->play();
}

void VideoVoiceInput::processed(bool written, bool encoded)
{
    m_processing = false;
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

void VideoVoiceInput::addTime()
{
    if (luyinCount == maxTicks) {
        hideIndicators();
        spreakSend();
        return;
    }
    ++luyinCount;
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
