/*
 * Stateless helpers that build paths directly under Documents, test for and delete what lies
 * there, and supply the capture settings. Both path builders go through getCacheDirectory(), so
 * changing that folder moves every path they return.
 */
#include "VoiceRecorderBaseVC.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

VoiceRecorderBaseVC::VoiceRecorderBaseVC(QObject *parent)
    : platform::ViewController(parent)
{ }

VoiceRecorderBaseVC::~VoiceRecorderBaseVC() = default;

QString VoiceRecorderBaseVC::getCurrentTimeString()
{
    // One-second resolution: 5 March 2024, 07:08:09 gives "20240305070809", and a second call
    // within that second gives the same string.
    return platform::Clock::instance().currentDateTime().toLocalTime().toString(
        QStringLiteral("yyyyMMddHHmmss"));
}

QString VoiceRecorderBaseVC::getCacheDirectory()
{
    return platform::Paths::documents();
}

QString VoiceRecorderBaseVC::getPathByFileNameOfType(const QString &fileName, const QString &type)
{
    return getCacheDirectory() + QLatin1Char('/') + fileName + QLatin1Char('.') + type;
}

QString VoiceRecorderBaseVC::getPathByFileName(const QString &fileName)
{
    return getCacheDirectory() + QLatin1Char('/') + fileName;
}

bool VoiceRecorderBaseVC::fileExistsAtPath(const QString &path)
{
    return QFileInfo::exists(path);
}

bool VoiceRecorderBaseVC::deleteFileAtPath(const QString &path)
{
    const QFileInfo info(path);
    // isDir() is also true for a link to a folder. Excluding links means only the link is removed
    // and the folder behind it keeps its contents.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

platform::AudioRecorder::Settings VoiceRecorderBaseVC::getAudioRecorderSettingDict()
{
    platform::AudioRecorder::Settings settings;
    settings.sampleRate = 8000;
    settings.channels = 1;
    return settings;
}
