#pragma once

#include "platform/media/AudioRecorder.h"
#include "platform/ui/ViewController.h"

class VoiceRecorderBaseVCDelegate;

// The base of recorder screens: the recording settings and the names and paths of
// recordings in Documents. It builds no views.
class VoiceRecorderBaseVC : public platform::ViewController
{
    Q_OBJECT
public:
    explicit VoiceRecorderBaseVC(QObject *parent = nullptr);
    ~VoiceRecorderBaseVC() override;

    // Not owned.
    VoiceRecorderBaseVCDelegate *vrbDelegate() const { return m_vrbDelegate; }
    void setVrbDelegate(VoiceRecorderBaseVCDelegate *delegate) { m_vrbDelegate = delegate; }

    // Seconds; nothing enforces it.
    qint64 maxRecordTime() const { return m_maxRecordTime; }
    void setMaxRecordTime(qint64 seconds) { m_maxRecordTime = seconds; }
    QString recordFileName() const { return m_recordFileName; }
    QString recordFilePath() const { return m_recordFilePath; }

    // The local date and time on the application clock as "yyyyMMddHHmmss".
    static QString getCurrentTimeString();
    // The Documents folder.
    static QString getCacheDirectory();
    // Documents + "/" + name + "." + type.
    static QString getPathByFileNameOfType(const QString &fileName, const QString &type);
    // Documents + "/" + name.
    static QString getPathByFileName(const QString &fileName);
    static bool fileExistsAtPath(const QString &path);
    // Removes the file or folder; false when it could not.
    static bool deleteFileAtPath(const QString &path);
    // 16-bit linear PCM, 8000 Hz, one channel.
    static platform::AudioRecorder::Settings getAudioRecorderSettingDict();

protected:
    QString m_recordFileName;
    QString m_recordFilePath;

private:
    VoiceRecorderBaseVCDelegate *m_vrbDelegate = nullptr;
    qint64 m_maxRecordTime = 60;
};
