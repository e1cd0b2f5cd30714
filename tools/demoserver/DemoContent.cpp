/*
 * Fills a media folder with the pictures, voice clips and videos of the demo, making just the
 * files that are not there yet. generate() starts two strands: the pictures are drawn on a pool
 * thread, while voices and videos become jobs that runNext() works through one at a time with
 * external programs. Both strands report back to checkFinished(), which emits finished() once when
 * the later one ends. Files are written under another name and renamed when complete, because a
 * file that exists is taken as done in the next run.
 */
#include "DemoContent.h"

#include "DemoCatalog.h"
#include "common/voice/VoiceConverter.h"
#include "platform/core/Wav.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProcess>
#include <QRadialGradient>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <cmath>

namespace demo {

namespace {

bool canDrawText()
{
    // Text needs the font database of a GUI application; without one the pictures go
    // without their titles.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// QSaveFile writes to a temporary file and puts it in place on commit(). When encoding fails the
// function returns before that, so no half-written picture appears under the final name.
bool savePng(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG"))
        return false;
    return file.commit();
}

QImage drawCover(const DemoCatalog::Video &video)
{
    // Every cover fills the feed's wide row, portrait videos included.
    const QSize size(640, 450);
    // The pixels start out undefined; the gradient over the whole rectangle is what fills them.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The colours come from the id, so a cover looks the same whenever it is drawn. Video 8 gives
    // 376 % 360 = 16 and ends at hue 76.
    const int hue = (video.id * 47) % 360;
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv(hue, 150, 230));
    gradient.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 200, 120));
    p.fillRect(image.rect(), gradient);
    for (int i = 0; i < 6; ++i) {
        // The radius runs from 30 to 119 and the centre is wrapped into the picture, so circles
        // may be cut off at the edges. For video 1 the first one has radius 43 at (71, 37).
        const int r = 30 + (video.id * 13 + i * 29) % 90;
        const int x = (video.id * 71 + i * 113) % size.width();
        const int y = (video.id * 37 + i * 89) % size.height();
        p.setBrush(QColor(255, 255, 255, 40 + i * 10));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(x, y), r, r);
    }
    // A play mark, so the picture reads as a video.
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    QPainterPath triangle;
    triangle.moveTo(c + QPointF(-22, -30));
    triangle.lineTo(c + QPointF(34, 0));
    triangle.lineTo(c + QPointF(-22, 30));
    triangle.closeSubpath();
    // The pen is still off from the circles above, so the triangle has no outline.
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawPath(triangle);
    return image;
}

// A picture of a scene: a vertical wash from `top` to `bottom` as the sky or the wall, then
// what `scene` lays over it, without outlines.
QImage drawScene(const QColor &top, const QColor &bottom,
                 const std::function<void(QPainter &p)> &scene)
{
    QImage image(640, 400, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wash(0, 0, 0, image.height());
    wash.setColorAt(0, top);
    wash.setColorAt(1, bottom);
    p.fillRect(image.rect(), wash);
    p.setPen(Qt::NoPen);
    scene(p);
    return image;
}

// A course's picture: a lit stage with a lectern, in the colours of the course's own number,
// darker than a cover so the course page's white texts read on it.
QImage drawCourse(int course)
{
    // Course 3 gives 249 + 200 = 449, wrapped to hue 89.
    const int hue = (course * 83 + 200) % 360;
    const auto stage = [hue](QPainter &p) {
        // The spotlight.
        QRadialGradient light(QPointF(320, 120), 260);
        light.setColorAt(0, QColor(255, 240, 200, 90));
        // The light fades to nothing at 260, the radius of the ellipse drawn with it, so no edge
        // shows.
        light.setColorAt(1, QColor(255, 240, 200, 0));
        p.setBrush(light);
        p.drawEllipse(QPointF(320, 120), 260, 260);
        // The stage floor and the lectern.
        p.setBrush(QColor::fromHsv(hue, 90, 45));
        p.drawRect(0, 300, 640, 100);
        // Drawn after the floor, because its foot reaches down to 310 and so stands 10 pixels into
        // the floor.
        p.setBrush(QColor::fromHsv((hue + 30) % 360, 80, 150));
        QPainterPath lectern;
        lectern.moveTo(280, 200);
        lectern.lineTo(360, 200);
        lectern.lineTo(345, 310);
        lectern.lineTo(295, 310);
        lectern.closeSubpath();
        p.drawPath(lectern);
    };
    return drawScene(QColor::fromHsv(hue, 120, 110), QColor::fromHsv(hue, 160, 60), stage);
}

// An activity's picture: hills under an evening sky with a row of lanterns, one look per
// picture number.
QImage drawActivity(int picture)
{
    const int hue = (picture * 97 + 20) % 360;
    const auto hillsAndLanterns = [hue, picture](QPainter &p) {
        p.setBrush(QColor::fromHsv((hue + 180) % 360, 90, 55));
        QPainterPath hills;
        hills.moveTo(0, 300);
        // The picture number lifts the first hill by moving its control point: 220 for picture 1,
        // 210 for picture 2.
        hills.cubicTo(160, 230 - picture * 10, 300, 330, 460, 270);
        hills.cubicTo(540, 240, 600, 260, 640, 250);
        hills.lineTo(640, 400);
        hills.lineTo(0, 400);
        hills.closeSubpath();
        p.drawPath(hills);
        for (int i = 0; i < 5; ++i) {
            p.setBrush(QColor(255, 200, 120, 150));
            // The lanterns hang at 100, 210, 320, 430 and 540, with the second and fourth 24
            // pixels lower.
            p.drawEllipse(QPointF(100 + i * 110, 90 + (i % 2) * 24), 16, 22);
        }
    };
    return drawScene(QColor::fromHsv(hue, 140, 130), QColor::fromHsv((hue + 40) % 360, 170, 70),
                     hillsAndLanterns);
}

QImage drawHead(const DemoCatalog::Uploader &uploader, int index)
{
    // An alpha format, unlike the other pictures, since the corners around the disc stay
    // transparent.
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((index * 67 + 20) % 360, 120, 220));
    p.drawEllipse(image.rect());
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawEllipse(QRect(50, 30, 100, 100));
    if (canDrawText()) {
        QFont font;
        font.setPixelSize(90);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(image.rect(), Qt::AlignCenter, uploader.initial);
    }
    return image;
}

// A short rising and falling tune, for when no speech synthesiser is at hand.
QList<qint16> tune(int clip)
{
    QList<qint16> samples;
    // Clip 1 gets 5 notes of 0.3 seconds, 2400 samples each, so 12000 samples or 1.5 seconds in
    // all.
    const int notes = 4 + clip % 3;
    for (int n = 0; n < notes; ++n) {
        // Notes are semitone steps above 330 Hz within one octave. The first note of clip 1 is 3
        // steps up, about 392 Hz.
        const double freq = 330.0 * std::pow(2.0, ((clip * 3 + n * 5) % 12) / 12.0);
        for (int i = 0; i < 8000 * 3 / 10; ++i) {
            // Half a sine wave over the note: it starts and ends near silence, which avoids clicks
            // where notes meet. The peak of 9000 stays well inside 16 bits.
            const double envelope = std::sin(M_PI * i / (8000 * 3 / 10.0));
            samples.append(qint16(9000 * envelope * std::sin(2 * M_PI * freq * i / 8000.0)));
        }
    }
    return samples;
}

QList<qint16> resample(const QList<qint16> &samples, int fromRate, int toRate)
{
    if (fromRate == toRate || samples.isEmpty())
        return samples;
    // A box filter as wide as one output sample, then linear interpolation: plain, but
    // enough to keep speech clear at telephone quality.
    const double step = double(fromRate) / toRate;
    // For 22050 to 8000 Hz step is 2.75625 and half is 1, so each sample is averaged with its two
    // neighbours. Averaging before samples are dropped weakens the high tones that would otherwise
    // fold back as noise.
    const int half = std::max(0, int(step / 2));
    QList<double> smooth(samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i) {
        double sum = 0;
        int n = 0;
        for (qsizetype j = std::max<qsizetype>(0, i - half);
             j <= std::min<qsizetype>(samples.size() - 1, i + half); ++j, ++n)
            sum += samples.at(j);
        smooth[i] = sum / n;
    }
    // Rounded down, so the last position read, (count - 1) * step, stays inside the list.
    const qsizetype count = qsizetype(samples.size() / step);
    QList<qint16> out;
    out.reserve(count);
    for (qsizetype k = 0; k < count; ++k) {
        const double pos = k * step;
        const qsizetype i = qsizetype(pos);
        const double frac = pos - double(i);
        const double a = smooth.at(i);
        const double b = i + 1 < smooth.size() ? smooth.at(i + 1) : a;
        out.append(qint16(std::clamp(a + (b - a) * frac, -32768.0, 32767.0)));
    }
    return out;
}

// An AMR file of 8000 Hz samples, through the application's own encoder: the samples go
// to a WAV file beside the target, padded with silence to whole 20 ms frames.
bool encodeAmr(const QString &target, QList<qint16> samples)
{
    constexpr int frameSamples = 160;
    // 200 samples grow to (1 + 1) * 160 = 320. A list that already ends on a whole frame is left
    // alone, so no silent frame is added.
    if (samples.size() % frameSamples != 0)
        samples.resize((samples.size() / frameSamples + 1) * frameSamples, 0);
    const QString wav = target + QStringLiteral(".8k.wav");
    const QString part = target + QStringLiteral(".part");
    QFile out(wav);
    const QByteArray bytes = platform::Wav::file(samples, 8000);
    bool ok = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    // Closed before the converter opens the file by name, so buffered bytes have reached it.
    out.close();
    ok = ok && VoiceConverter::wavToAmr(wav, part) == 0;
    QFile::remove(wav);
    if (ok) {
        // QFile::rename does not overwrite, so an old target has to go first.
        QFile::remove(target);
        ok = QFile::rename(part, target);
    }
    // After a successful rename nothing is left under this name; otherwise this clears away the
    // partial file.
    QFile::remove(part);
    return ok;
}

} // namespace

DemoContent::DemoContent(const QString &mediaDir, QObject *parent)
    : QObject(parent)
    , m_dir(mediaDir)
{
    QDir().mkpath(m_dir);
}

// The signals are cut before the kill, or the end of the process would run the job's handler and
// start the next job on an object being destroyed. Waiting gives the process up to two seconds to
// end before QObject deletes it as a child.
DemoContent::~DemoContent()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

void DemoContent::generate()
{
    // A second call does nothing, even after the first has finished.
    if (m_started)
        return;
    m_started = true;

    // Covers drawn before they went without titles are drawn again, once.
    const QString untitled = m_dir + QStringLiteral("/.covers-untitled");
    if (!QFile::exists(untitled)) {
        for (const QString &old : QDir(m_dir).entryList({QStringLiteral("cover-*.png")}))
            QFile::remove(m_dir + '/' + old);
        QFile stamp(untitled);
        if (stamp.open(QIODevice::WriteOnly))
            stamp.close();
    }
    // The pictures not made yet, each with what draws it, in the order they are drawn.
    struct Picture
    {
        QString file;
        std::function<QImage()> draw;
    };
    QList<Picture> pictures;
    // Existence is the whole test: a changed drawing takes effect only when the old file is
    // deleted. The drawing itself is put off to the worker.
    const auto want = [&](const QString &file, std::function<QImage()> draw) {
        if (!QFile::exists(m_dir + '/' + file))
            pictures.append({file, std::move(draw)});
    };
    for (const auto &video : DemoCatalog::videos())
        want(coverFile(video.id), [video] { return drawCover(video); });
    for (const auto &video : DemoCatalog::videos())
        want(courseFile(video.id), [id = video.id] { return drawCourse(id); });
    for (int picture = 1; picture <= activityPictures; ++picture)
        want(activityFile(picture), [picture] { return drawActivity(picture); });
    for (int i = 0; i < DemoCatalog::uploaders().size(); ++i)
        want(headFile(i), [i] { return drawHead(DemoCatalog::uploaders().at(i), i); });
    // The object may be destroyed while the pool still draws. The worker therefore gets copies of
    // the folder and the list, and the pointer is looked at only back on the application's thread.
    QPointer<DemoContent> self(this);
    const QString dir = m_dir;
    QThreadPool::globalInstance()->start([self, dir, pictures] {
        QStringList failed;
        for (const Picture &picture : pictures) {
            if (!savePng(picture.draw(), dir + '/' + picture.file))
                failed << picture.file;
        }
        // The call is posted to the application object, not to this one, which may be gone by
        // then. It also means that m_failures and the done flags are not touched from the pool
        // thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, failed] {
                if (!self)
                    return;
                self->m_failures << failed;
                self->m_picturesDone = true;
                self->checkFinished();
            },
            Qt::QueuedConnection);
    });

    // Voices are queued first and so run before the videos. runNext() comes last because an empty
    // queue counts as finished jobs.
    queueVoices();
    queueVideos();
    runNext();
}

void DemoContent::queueVideos()
{
    // The path is empty when ffmpeg is not installed. The jobs are queued all the same, and
    // runNext() then records each as failed.
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    auto add = [&](const QString &file, const QString &size, int hue, int freq, int seconds = 5,
                   const QString &videoBitrate = {}) {
        const QString target = m_dir + '/' + file;
        if (QFile::exists(target))
            return;
        // The name still ends in .mp4 because ffmpeg picks the container from the extension.
        const QString part = m_dir + '/' + file + QStringLiteral(".part.mp4");
        Job job;
        job.file = file;
        job.program = ffmpeg;
        // A test pattern and a sine tone stand in for footage. The first landscape clip has the
        // source testsrc2=size=480x270:rate=25:duration=5,hue=h=70. Baseline profile with yuv420p
        // suits simple decoders, and faststart moves the index to the front so that playback can
        // begin before the whole file is loaded.
        job.arguments = {
            "-hide_banner",
            "-loglevel",
            "error",
            "-nostdin",
            "-y",
            "-f",
            "lavfi",
            "-i",
            QStringLiteral("testsrc2=size=%1:rate=25:duration=%3,hue=h=%2%4")
                .arg(size)
                .arg(hue)
                .arg(seconds)
                // Grain keeps the encoder from shrinking the clip below the rate asked.
                .arg(videoBitrate.isEmpty() ? QString() : QStringLiteral(",noise=alls=24:allf=t")),
            "-f",
            "lavfi",
            "-i",
            QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2")
                .arg(freq)
                .arg(seconds),
            "-c:v",
            "libx264",
            "-preset",
            "veryfast",
            "-profile:v",
            "baseline",
            "-pix_fmt",
            "yuv420p",
            "-c:a",
            "aac",
            "-b:a",
            "64k",
            "-shortest",
            "-movflags",
            "+faststart",
            part};
        // Both insertions use the same position, so the value goes in first and "-b:v" lands in
        // front of it, among the video options. At 2000k, 12 seconds of video come to about 3 MB.
        if (!videoBitrate.isEmpty()) {
            const qsizetype audio = job.arguments.indexOf(QStringLiteral("-c:a"));
            job.arguments.insert(audio, videoBitrate);
            job.arguments.insert(audio, QStringLiteral("-b:v"));
        }
        // Runs after the tool has ended. Success needs both a good exit and an existing file, and
        // a partial file of a failed run is removed so that it is not left behind.
        job.done = [part, target](bool toolOk) {
            if (!toolOk || !QFile::exists(part)) {
                QFile::remove(part);
                return false;
            }
            QFile::remove(target);
            return QFile::rename(part, target);
        };
        m_jobs.append(job);
    };
    // Each clip has its own hue and tone, so they can be told apart: clip 1 has hue 70 and 275 Hz,
    // clip 2 hue 140 and 330 Hz.
    for (int i = 1; i <= DemoCatalog::landscapeClips; ++i)
        add(QStringLiteral("video-%1.mp4").arg(i), QStringLiteral("480x270"), i * 70, 220 + i * 55);
    for (int i = 1; i <= DemoCatalog::portraitClips; ++i)
        add(QStringLiteral("video-p%1.mp4").arg(i), QStringLiteral("270x480"), i * 110,
            300 + i * 40);
    // The downloads' sample: a few megabytes, so a transfer can be paused, cut and resumed.
    add(sampleFile(), QStringLiteral("640x360"), 200, 440, 12, QStringLiteral("2000k"));
}

// Clips are numbered from 1, as DemoCatalog's comments refer to them, hence clip - 1 for the text.
// A missing espeak-ng is no failure here, unlike a missing ffmpeg, since the job can fall back on
// a tune.
void DemoContent::queueVoices()
{
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    for (int clip = 1; clip <= DemoCatalog::voiceTexts().size(); ++clip) {
        const QString target = m_dir + '/' + voiceFile(clip);
        if (QFile::exists(target))
            continue;
        const QString wav = m_dir + QStringLiteral("/voice-%1.part.wav").arg(clip);
        Job job;
        job.file = voiceFile(clip);
        job.program = espeak;
        // The Mandarin voice at 150 words a minute, written to a WAV file instead of played.
        job.arguments
            = {"-v", "cmn", "-s", "150", "-w", wav, DemoCatalog::voiceTexts().at(clip - 1)};
        job.done = [wav, target, clip](bool toolOk) {
            QList<qint16> samples;
            if (toolOk) {
                QFile file(wav);
                quint32 rate = 0;
                if (file.open(QIODevice::ReadOnly))
                    samples = resample(platform::Wav::monoSamples(file.readAll(), &rate), int(rate),
                                       8000);
            }
            // The speech file goes whether or not it could be read. An empty list then covers a
            // missing tool, a failed run and an unreadable file alike, and the clip gets its tune.
            QFile::remove(wav);
            if (samples.isEmpty())
                samples = tune(clip);
            return encodeAmr(target, samples);
        };
        m_jobs.append(job);
    }
}

// Takes one job from the front and returns; the end of that job calls it again. At most one
// process runs at a time, which is why a single m_process is enough.
void DemoContent::runNext()
{
    if (m_jobs.isEmpty()) {
        m_jobsDone = true;
        checkFinished();
        return;
    }
    const Job job = m_jobs.takeFirst();
    if (job.program.isEmpty()) {
        if (!job.done(false))
            m_failures << job.file;
        // Called through the event loop instead of directly, so a row of jobs without a program
        // does not nest calls or block other events until the last one.
        QMetaObject::invokeMethod(this, &DemoContent::runNext, Qt::QueuedConnection);
        return;
    }
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The output is thrown away, as nobody reads it here; error messages go to this program's own
    // error stream.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // m_process is cleared before runNext(), which may set it to the next process. The signals are
    // cut so that a job cannot end twice, and deletion is put off because this runs inside a
    // signal of that very process.
    auto end = [this, job](bool ok) {
        QProcess *process = m_process;
        m_process = nullptr;
        process->disconnect(this);
        process->deleteLater();
        if (!job.done(ok))
            m_failures << job.file;
        runNext();
    };
    connect(m_process, &QProcess::finished, this, [end](int code, QProcess::ExitStatus status) {
        end(code == 0 && status == QProcess::NormalExit);
    });
    // Just a failed start is handled, because QProcess sends no finished() for it. A crash sends
    // both signals and is dealt with by the handler above.
    connect(m_process, &QProcess::errorOccurred, this, [end](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(false);
    });
    m_process->start(job.program, job.arguments);
}

// Called when either strand ends, in whichever order. Failed files do not hold it up; they are
// collected in m_failures.
void DemoContent::checkFinished()
{
    if (m_finished || !m_picturesDone || !m_jobsDone)
        return;
    m_finished = true;
    Q_EMIT finished();
}

} // namespace demo
