/*
 * Makes a recorder for each named clip and moves the shared audio session between recording and
 * playback around it. beginRecordByFileName replaces the previous recorder and restores the
 * session's category if recording is refused; endRecord switches to playback and stops the
 * recorder.
 */
#include "ChatVoiceRecorderVC.h"

#include "platform/media/AudioSession.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChatRecorder, "velmora.recorder", QtInfoMsg)

ChatVoiceRecorderVC::ChatVoiceRecorderVC(QObject *parent)
    : VoiceRecorderBaseVC(parent)
{ }

ChatVoiceRecorderVC::~ChatVoiceRecorderVC()
{
    if (m_recorder)
        m_recorder->stop();
}

bool ChatVoiceRecorderVC::beginRecordByFileName(const QString &name)
{
    m_recordFileName = name;
    // The folder is part of the name, so a clip called "a" is requested as "TaviAmr/a" with type
    // wav.
    m_recordFilePath = getPathByFileNameOfType(
        QStringLiteral("%1/%2").arg(QStringLiteral("TaviAmr"), name), QStringLiteral("wav"));
    qCInfo(lcChatRecorder, "完整声音路径%s", qUtf8Printable(m_recordFilePath));

    // A recorder still recording its own file would go on writing it unseen.
    if (m_recorder) {
        m_recorder->stop();
        delete m_recorder;
    }
    m_recorder = platform::AudioRecorder::create(m_recordFilePath, getAudioRecorderSettingDict());
    // The session has not been touched yet, so there is nothing to restore here.
    if (!m_recorder)
        return false;
    m_recorder->setParent(this);
    m_recorder->prepareToRecord();

    platform::AudioSession &session = platform::AudioSession::sharedInstance();
    // The category is remembered before it changes, so a refused record() can put it back.
    const platform::AudioSession::Category found = session.category();
    session.setCategory(platform::AudioSession::Category::PlayAndRecord);
    session.setActive(true);
    if (m_recorder->record())
        return true;
    session.setCategory(found);
    return false;
}

void ChatVoiceRecorderVC::endRecord()
{
    platform::AudioSession &session = platform::AudioSession::sharedInstance();
    session.setDefaultToSpeaker(true);
    session.setActive(true);
    session.setCategory(platform::AudioSession::Category::Playback);
    if (m_recorder && m_recorder->isRecording())
        m_recorder->stop();
}
