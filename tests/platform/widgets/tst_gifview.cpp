/*
 * Plays small generated GIFs on a manual clock and checks which frame the views show, when they
 * stop and what survives the deletion of a screen. The generated frames are solid colours, so the
 * centre pixel read by shown() tells which frame is up. A GifView puts up frame 1 as soon as it
 * has loaded, then steps by one per tick and wraps, at an interval set by the way it was loaded.
 * The views from share() and shareimg() persist between tests, so later tests meet what earlier
 * ones left on them.
 */
#include "GifWriter.h"
#include "TestHome.h"
#include "platform/core/Clock.h"
#include "platform/widgets/GifImgView.h"
#include "platform/widgets/GifView.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>

namespace {

const QList<QColor> rgb = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};

QByteArray threeFrames(int loops = 0)
{
    return GifWriter::encode(GifWriter::solidFrames(rgb), 7, loops);
}

// An empty view gives an invalid QColor, which equals none of the frame colours, so a comparison
// fails instead of reading a pixel from a null image.
QColor shown(const GifView &view)
{
    const QImage image = view.contents();
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}

void advance(qint64 ms)
{
    platform::Clock::instance().advance(ms);
}

// Runs pending deleteLater() calls, which otherwise wait for an event loop. A view still alive
// afterwards was not scheduled for deletion.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_GifView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useFreshHome();
        platform::Clock::instance().setManual(true, 0);
    }

    // The interval depends on the way in and not on the file: 120 ms for a frame with a path, 130
    // for a frame with data, 500 for data alone and for Frame().
    void framesInOrderOnTheFixedTick_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("interval");
        QTest::newRow("frame and file path") << 0 << 120;
        QTest::newRow("frame and data") << 1 << 130;
        QTest::newRow("data alone") << 2 << 500;
        QTest::newRow("Frame() on a made view") << 3 << 500;
    }
    void framesInOrderOnTheFixedTick()
    {
        QFETCH(int, kind);
        QFETCH(int, interval);
        const QByteArray data = threeFrames();
        const QString path = QDir::tempPath() + "/velmora-three.gif";
        if (kind == 0) {
            // The file object ends with this block, which flushes and closes it before the view is
            // given the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(data);
        }
        QWidget screen;
        screen.resize(200, 200);
        GifView *view = nullptr;
        const QRect frame(10, 10, 60, 60);
        switch (kind) {
        case 0:
            view = new GifView(frame, path, &screen);
            break;
        case 1:
            view = new GifView(frame, data, &screen);
            break;
        case 2:
            view = new GifView(data, &screen);
            QCOMPARE(view->geometry().size(), QSize(0, 0));
            view->setGeometry(frame);
            break;
        default:
            view = new GifView(&screen);
            QCOMPARE(view->contents(), QImage());
            view->Frame(frame, data);
            break;
        }
        QCOMPARE(view->count(), 3u);
        QCOMPARE(view->geometry(), frame);
        // Frame 1 at once, then 2, 0, 1, ... whatever delay the file asks for.
        QCOMPARE(shown(*view), rgb[1]);
        advance(interval - 1);
        QCOMPARE(shown(*view), rgb[1]);
        advance(1);
        QCOMPARE(shown(*view), rgb[2]);
        advance(interval);
        QCOMPARE(shown(*view), rgb[0]);
        QCOMPARE(view->index(), 0u);
        advance(interval);
        QCOMPARE(shown(*view), rgb[1]);
        // Many cycles later it is still in step.
        advance(qint64(interval) * 3 * 20);
        // Sixty ticks are twenty rounds of three, so the view is back on frame 1; a tick lost or
        // added would show another colour.
        QCOMPARE(shown(*view), rgb[1]);
        screen.show();
        testsupport::saveScreen(&screen, QString("gifview-%1").arg(kind));
    }

    void oneFrameAndPlayOnceLoopForever()
    {
        GifView single(QRect(0, 0, 20, 20), GifWriter::encode(GifWriter::solidFrames({rgb[2]})));
        QCOMPARE(single.count(), 1u);
        QCOMPARE(shown(single), rgb[2]);
        advance(130 * 5);
        // With a single frame the step wraps at once, so the index is still 0 after five ticks
        // while the timer runs on.
        QCOMPARE(single.index(), 0u);
        QCOMPARE(shown(single), rgb[2]);
        QVERIFY(single.isPlaying());

        GifView once(QRect(0, 0, 20, 20), threeFrames(-1));
        // The loop count passed to the encoder has no effect on the view: twelve ticks are four
        // full rounds, and it is on frame 1 again and still playing.
        advance(130 * 3 * 4);
        QVERIFY(once.isPlaying());
        QCOMPARE(shown(once), rgb[1]);
    }

    void badPicturesShowNothingAndStop_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a picture") << QByteArray("this is not a picture at all");
        // The explicit length 13, six characters plus seven bytes, is needed because the literal
        // holds zero bytes and would otherwise end at the first one.
        QTest::newRow("header only") << QByteArray("GIF89a\x10\x00\x10\x00\x00\x00\x00", 13);
    }
    void badPicturesShowNothingAndStop()
    {
        QFETCH(QByteArray, data);
        GifView view(QRect(0, 0, 20, 20), data);
        QCOMPARE(view.count(), 0u);
        QVERIFY(view.contents().isNull());
        QVERIFY(!view.isPlaying());
        advance(1000);
        QVERIFY(view.contents().isNull());

        GifView missing(QRect(0, 0, 20, 20), QString("/nonexistent/nao.gif"));
        QVERIFY(!missing.isPlaying());
        QVERIFY(missing.contents().isNull());
    }

    // What appears in place of the damaged last frame is left open, so the loop accepts any of the
    // three colours. What counts is that playing goes on and no empty or foreign image turns up.
    void truncatedPicturePlaysTheFramesItHas()
    {
        QByteArray data = threeFrames();
        // Cut inside the last frame's image data.
        data.chop(8);
        GifView view(QRect(0, 0, 20, 20), data);
        QVERIFY(view.isPlaying());
        QCOMPARE(shown(view), rgb[1]);
        for (int i = 0; i < 10; ++i) {
            advance(130);
            const QColor now = shown(view);
            QVERIFY2(now == rgb[0] || now == rgb[1] || now == rgb[2], qPrintable(now.name()));
        }
        QVERIFY(view.isPlaying());
    }

    void loadingAgainReplacesTheAnimation()
    {
        GifView view;
        view.Frame(QRect(0, 0, 30, 30), threeFrames());
        advance(500);
        QCOMPARE(shown(view), rgb[2]);
        // Four colours that rgb lacks, so a frame left over from the first animation cannot pass
        // for a new one.
        const QList<QColor> cmy = {QColor(0, 255, 255), QColor(255, 0, 255), QColor(255, 255, 0),
                                   QColor(255, 255, 255)};
        view.Frame(QRect(5, 5, 40, 40), GifWriter::encode(GifWriter::solidFrames(cmy)));
        QCOMPARE(view.count(), 4u);
        QCOMPARE(view.geometry(), QRect(5, 5, 40, 40));
        QCOMPARE(shown(view), cmy[1]);
        // One tick per interval: a leftover timer would advance twice.
        advance(500);
        QCOMPARE(shown(view), cmy[2]);
        advance(500);
        QCOMPARE(shown(view), cmy[3]);

        // Loading something unreadable afterwards stops it and empties it.
        view.Frame(QRect(5, 5, 40, 40), QByteArray("broken"));
        QVERIFY(!view.isPlaying());
        QVERIFY(view.contents().isNull());
        advance(2000);
        QVERIFY(view.contents().isNull());
    }

    void removeFromSuperviewStopsForGood()
    {
        QWidget screen;
        QPointer<GifView> view = new GifView(QRect(0, 0, 20, 20), threeFrames(), &screen);
        // An expected message must be announced before the call that logs it, and the test fails
        // if it does not come, so this checks the log line as well.
        QTest::ignoreMessage(QtDebugMsg, "removeFromSuperview");
        view->removeFromSuperview();
        QVERIFY(!view->isPlaying());
        QCOMPARE(view->parentWidget(), nullptr);
        const QColor last = shown(*view);
        advance(130 * 4);
        QCOMPARE(shown(*view), last);
        // Removed, not deleted: the view keeps its last frame for whoever holds it, and going
        // back into a view tree does not start it again.
        flushDeletes();
        QVERIFY(!view.isNull());
        view->setParent(&screen);
        view->show();
        advance(130 * 4);
        QVERIFY(!view->isPlaying());
        QCOMPARE(shown(*view), last);
        QTest::ignoreMessage(QtDebugMsg, "dealloc");
        delete view.data();
        QVERIFY(view.isNull());
    }

    void timersDieWithTheirScreenAndTheSharedViewSurvives()
    {
        GifView *shared = GifView::share();
        QCOMPARE(GifView::share(), shared);
        QVERIFY(!shared->isPlaying());
        QVERIFY(shared->contents().isNull());
        QPointer<GifView> own;
        {
            auto *screen = new QWidget;
            own = new GifView(QRect(0, 0, 20, 20), threeFrames(), screen);
            shared->setParent(screen);
            shared->Frame(QRect(0, 0, 30, 30), threeFrames());
            // The dealloc line belongs to own, which is deleted with its parent. The shared view
            // is released from the screen instead and keeps its timer.
            QTest::ignoreMessage(QtDebugMsg, "dealloc");
            delete screen;
        }
        QVERIFY(own.isNull());
        QCOMPARE(GifView::share(), shared);
        QCOMPARE(shared->parentWidget(), nullptr);
        advance(500);
        QCOMPARE(shown(*shared), rgb[2]);
        // Removing the shared view keeps it for the next screen.
        QTest::ignoreMessage(QtDebugMsg, "removeFromSuperview");
        shared->removeFromSuperview();
        flushDeletes();
        QCOMPARE(GifView::share(), shared);
    }

    void sharedImageViewPlaysOnce()
    {
        // The rectangle counts just on the call that creates the view, and the next call's is
        // ignored. The geometry check therefore needs this to be the first shareimg call of the
        // run.
        GifImgView *shared = GifImgView::shareimg(QRect(10, 20, 64, 64));
        QCOMPARE(GifImgView::shareimg(QRect(0, 0, 300, 300)), shared);
        QCOMPARE(shared->geometry(), QRect(10, 20, 64, 64));
        QCOMPARE(shared->animationRepeatCount(), 1);
        QCOMPARE(shared->animationDuration(), 1000);
        QVERIFY(shared->animationImages().isEmpty());
        QVERIFY(!shared->isAnimating());

        // The six images share the 1000 ms of one round, and with a repeat count of 1 the
        // animation ends exactly there.
        shared->setAnimationImages(GifWriter::solidFrames(rgb + rgb));
        shared->startAnimating();
        QVERIFY(shared->isAnimating());
        advance(999);
        QVERIFY(shared->isAnimating());
        advance(1);
        QVERIFY(!shared->isAnimating());
        advance(3000);
        QVERIFY(!shared->isAnimating());

        // Without a repeat count it plays on until stopped.
        shared->setAnimationRepeatCount(0);
        shared->startAnimating();
        advance(5000);
        QVERIFY(shared->isAnimating());
        shared->stopAnimating();
        QVERIFY(!shared->isAnimating());
        shared->setAnimationRepeatCount(1);
    }

    void ownPictureOfTheLivePages()
    {
        // The picture comes from the Qt resources built into the test, so a missing resource shows
        // up as a failed open.
        QFile file(":/images/nao.gif");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QWidget screen;
        screen.resize(120, 120);
        screen.setStyleSheet("background: white");
        auto *view = new GifView(QRect(20, 20, 80, 80), file.readAll(), &screen);
        QVERIFY(view->count() > 1);
        QVERIFY(view->isPlaying());
        screen.show();
        advance(130 * 3);
        testsupport::saveScreen(&screen, "gifview-nao");
    }
};

QTEST_MAIN(tst_GifView)
#include "tst_gifview.moc"
