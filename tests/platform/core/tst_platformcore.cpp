/*
 * Exercises the home paths, the stored defaults, notifications, the manual clock and the counting
 * of pending work through their public calls. QtTest runs init() before each test function, so
 * each one starts from a fresh home. UserDefaults, NotificationCenter, Clock and PendingWork are
 * shared instances that live on from one test to the next, so a test has to take its observers
 * away and switch the clock back from manual. The timer tests move time with Clock::advance(), and
 * the deletion test sends deferred deletions by hand, so neither depends on real delays.
 */
#include "TestHome.h"
#include "ThreadDrain.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/PendingWork.h"
#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtTest>

#include <atomic>

using namespace platform;

class TestPlatformCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { testsupport::useFreshHome(); }

    void pathsLiveUnderTheHome()
    {
        const QString home = Paths::home();
        QCOMPARE(home, QDir::cleanPath(qEnvironmentVariable("VELMORA_HOME")));
        for (const QString &dir :
             {Paths::documents(), Paths::caches(), Paths::preferences(), Paths::tmp()}) {
            // The added slash keeps a sibling from passing as a child: /x/home2 starts with
            // /x/home but not with /x/home/.
            QVERIFY(dir.startsWith(home + '/'));
            QVERIFY(QDir(dir).exists());
        }
        QVERIFY(Paths::documents().endsWith("/Documents"));
        QVERIFY(Paths::caches().endsWith("/Library/Caches"));
        QVERIFY(Paths::isInsideHome(Paths::documents() + "/log.txt"));
        // The home itself does not count as inside; only paths below it do.
        QVERIFY(!Paths::isInsideHome(home));
        // The text begins with the home, yet its two steps up lead out of it, so comparing
        // prefixes without resolving the dots would give the wrong answer.
        QVERIFY(!Paths::isInsideHome(Paths::documents() + "/../.."));
        QVERIFY(!Paths::isInsideHome("/etc/passwd"));
        QVERIFY(!Paths::isInsideHome(""));
    }

    void userDefaultsKeepTextsAndDictionaries()
    {
        UserDefaults &d = UserDefaults::standard();
        QVERIFY(!d.objectForKey("vy_userid").isValid());
        d.setObject(QString("0"), "vy_userid");
        d.setObject(QVariantMap {{"Color3", "#333333"}, {"n", 5}}, "kAllColorDict");
        // No save call comes before this, so setObject() must already have stored the values that
        // reload() reads back.
        d.reload();
        // A text that looks like a number must come back as a text, hence the check of the type as
        // well as of the value.
        QCOMPARE(d.objectForKey("vy_userid").typeId(), QMetaType::QString);
        QCOMPARE(d.stringForKey("vy_userid"), QString("0"));
        QCOMPARE(d.dictionaryForKey("kAllColorDict").value("Color3").toString(),
                 QString("#333333"));
        QCOMPARE(d.dictionaryForKey("kAllColorDict").value("n").toInt(), 5);
        d.removeObjectForKey("vy_userid");
        d.reload();
        QVERIFY(!d.contains("vy_userid"));
        // isNull() is stricter than isEmpty(): a missing key must give a null QString, not merely
        // an empty one.
        QVERIFY(d.stringForKey("vy_userid").isNull());
    }

    // Overwrites the stored file with JSON that stops inside a string, then reloads. The bad file
    // must be kept under another name, the old key must be gone, and the defaults must still take
    // and keep new values.
    void corruptDefaultsAreSetAsideAndStartEmpty()
    {
        UserDefaults &d = UserDefaults::standard();
        d.setObject(QString("first"), "isFirst");
        QFile f(d.filePath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{\"isFirst\": \"fir");
        // Closing flushes QFile's buffer, so the cut text is on disk before reload() reads it.
        f.close();
        d.reload();
        QVERIFY(!d.contains("isFirst"));
        const QStringList aside = QDir(Paths::preferences()).entryList({"velmora.json.corrupt-*"});
        QCOMPARE(aside.size(), 1);
        d.setObject(QString("1"), "vytoken");
        d.reload();
        QCOMPARE(d.stringForKey("vytoken"), QString("1"));
    }

    void observersGoAwayWithTheirOwner()
    {
        NotificationCenter &center = NotificationCenter::defaultCenter();
        int calls = 0;
        QVariantMap seen;
        auto *owner = new QObject;
        // The callback refers to locals of this function, so the observer must be gone before they
        // are; deleting the owner sees to that.
        center.addObserver(owner, "StopImg", [&](const Notification &n) {
            ++calls;
            seen = n.userInfo;
        });
        center.postNotification("StopImg", {}, {{"k", "v"}});
        center.postNotification("Other");
        QCOMPARE(calls, 1);
        QCOMPARE(seen.value("k").toString(), QString("v"));
        delete owner;
        QCOMPARE(center.observerCount("StopImg"), 0);
        center.postNotification("StopImg");
        QCOMPARE(calls, 1);
    }

    // The first observer removes the second while the notification is being delivered. b was
    // registered when the post began but its turn has not come, so it must be skipped. This relies
    // on observers being called in the order they were added.
    void observerRemovingItselfWhilePosted()
    {
        NotificationCenter &center = NotificationCenter::defaultCenter();
        QObject a, b;
        int aCalls = 0, bCalls = 0;
        center.addObserver(&a, "N", [&](const Notification &) {
            ++aCalls;
            center.removeObserver(&b);
        });
        center.addObserver(&b, "N", [&](const Notification &) { ++bCalls; });
        center.postNotification("N");
        QCOMPARE(aCalls, 1);
        QCOMPARE(bCalls, 0);
        center.removeObserver(&a);
    }

    void manualClockFiresTimersInOrder()
    {
        Clock &clock = Clock::instance();
        clock.setManual(true, 1'000'000);
        QStringList fired;
        auto *owner = new QObject;
        auto &repeat = *new Timer(owner);
        repeat.setInterval(1000);
        QObject::connect(&repeat, &Timer::timeout, [&] {
            // The label is the clock's reading inside the callback, less the start time, so it
            // shows whether the clock stands at each timer's own due time or has already jumped to
            // the end of the step.
            fired << QString("r%1").arg(clock.currentMSecsSinceEpoch() - 1'000'000);
        });
        repeat.start();
        Timer::singleShot(2500, owner, [&] { fired << "once"; });
        clock.advance(999);
        QVERIFY(fired.isEmpty());
        clock.advance(2001);
        // The steps add up to 999 + 2001 = 3000 ms. The second one alone makes four firings due,
        // and they must come by due time: 1000, 2000, the single shot at 2500, then 3000.
        QCOMPARE(fired, QStringList({"r1000", "r2000", "once", "r3000"}));
        QCOMPARE(clock.currentMSecsSinceEpoch(), 1'003'000);
        repeat.stop();
        clock.advance(5000);
        QCOMPARE(fired.size(), 4);
        // A timer that dies with its owner never fires again.
        Timer::singleShot(100, owner, [&] { fired << "late"; });
        delete owner;
        clock.advance(1000);
        QCOMPARE(fired.size(), 4);
        clock.setManual(false);
    }

    // A timer kept by another thread (the audio thread keeps one for each sound let go before
    // it started) fires on that thread when the clock is moved here, never on this one while
    // its thread may be deleting it.
    void manualClockFiresATimerOfAnotherThreadThere()
    {
        Clock &clock = Clock::instance();
        clock.setManual(true, 1'000'000);
        QThread worker;
        worker.start();
        auto *owner = new QObject;
        owner->moveToThread(&worker);
        // Runs on every way out, also when a failed check returns early. The deletion is posted
        // before quit() so that the worker still handles it as it finishes, and wait() keeps the
        // QThread from being destroyed while it runs.
        const auto ended = qScopeGuard([&] {
            owner->deleteLater();
            worker.quit();
            worker.wait();
            clock.setManual(false);
        });
        std::atomic<QThread *> firedOn = nullptr;
        // The timer has to be made and started on the thread its owner lives in. The blocking call
        // returns only after start() has run, so the clock cannot move first.
        QMetaObject::invokeMethod(
            owner,
            [&] {
                auto *timer = new Timer(owner);
                timer->setSingleShot(true);
                // A direct connection runs the slot on the thread that emits, which is what
                // firedOn has to record. An automatic one would be queued to the worker and hide a
                // firing on the wrong thread.
                QObject::connect(
                    timer, &Timer::timeout, timer, [&] { firedOn = QThread::currentThread(); },
                    Qt::DirectConnection);
                timer->start(1000);
            },
            Qt::BlockingQueuedConnection);
        clock.advance(1000);
        // The firing may still be queued on the worker when advance() returns, so the queue is
        // emptied before the result is read.
        testsupport::drainThread(&worker);
        QCOMPARE(firedOn.load(), &worker);
    }

    void ownerWithPendingWorkIsDeletedOnlyWhenIdle()
    {
        PendingWork &work = PendingWork::instance();
        // QPointer turns null when its object is destroyed, so testing it tells whether the
        // deletion has happened.
        QPointer<QObject> screen = new QObject;
        work.retain(screen);
        work.retain(screen);
        work.deleteWhenIdle(screen);
        // No event loop runs here, so deferred deletions are sent by hand. With two holds still
        // open there must be none for the screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(screen);
        work.release(screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(screen);
        // Holds are counted, not just noted: two retains and one release leave one.
        QCOMPARE(work.count(screen), 1);
        work.release(screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!screen);
        // An owner destroyed while it has work pending leaves nothing behind.
        auto *other = new QObject;
        work.retain(other);
        delete other;
        // A count left behind could be taken over by a later object allocated at the same address.
        QCOMPARE(work.count(other), 0);
    }
};

QTEST_GUILESS_MAIN(TestPlatformCore)
#include "tst_platformcore.moc"
