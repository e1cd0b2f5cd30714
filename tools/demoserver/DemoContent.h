#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;

namespace demo {

// Makes the pictures, videos and voice clips that the demo's replies name, once, into its
// media folder: covers, course and activity pictures and head pictures drawn with QPainter
// on a worker (none carries text: the screens lay their own titles over them), short H.264 clips
// made by ffmpeg and AMR-NB voice clips spoken by espeak-ng, one tool at a time in the
// background, so the server answers from the first moment. A file appears under its final
// name only when it is complete; what already exists is kept.
class DemoContent : public QObject
{
    Q_OBJECT
public:
    explicit DemoContent(const QString &mediaDir, QObject *parent = nullptr);
    ~DemoContent() override;

    QString mediaDir() const { return m_dir; }
    void generate();
    bool isFinished() const { return m_finished; }
    // Files that could not be made (a tool missing or failing).
    QStringList failures() const { return m_failures; }

    static QString coverFile(int video) { return QStringLiteral("cover-%1.png").arg(video); }
    // A course is given by the id of the programme it belongs to, but has its own picture.
    static QString courseFile(int course) { return QStringLiteral("course-%1.png").arg(course); }
    // Pictures of the offline activities, numbered from 1.
    static QString activityFile(int picture)
    {
        return QStringLiteral("activity-%1.png").arg(picture);
    }
    static constexpr int activityPictures = 4;
    static QString headFile(int uploader)
    {
        return QStringLiteral("head-%1.png").arg(uploader + 1);
    }
    // The sample video of the downloads screen, a few megabytes.
    static QString sampleFile() { return QStringLiteral("sample.mp4"); }
    static QString voiceFile(int clip) { return QStringLiteral("voice-%1.amr").arg(clip); }

Q_SIGNALS:
    void finished();

private:
    struct Job
    {
        QString file;
        QString program;
        QStringList arguments;
        std::function<bool(bool toolOk)> done; // moves the result into place
    };
    void queueVideos();
    void queueVoices();
    void runNext();
    void checkFinished();

    QString m_dir;
    QList<Job> m_jobs;
    QProcess *m_process = nullptr;
    bool m_picturesDone = false;
    bool m_jobsDone = false;
    bool m_finished = false;
    bool m_started = false;
    QStringList m_failures;
};

} // namespace demo
