/*
 * Checks PopupPresenter by moving a manual clock through its spring and timed animations and
 * recording the values its callbacks receive. A presenter places a View over a host widget,
 * present() runs it in, and dismiss() runs it out and then calls a completion. Depending on
 * setKeepsPopup(), the view is afterwards deleted or hidden for another present(). The clock is
 * made manual before each test and released after it.
 */
#include "platform/core/Clock.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QtTest>

// The spring popup on the moved clock: the spring's course, the show and the dismiss, and a
// dismiss that comes twice.
class PopupPresenterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { platform::Clock::instance().setManual(true, 1'700'000'000'000); }
    void cleanup() { platform::Clock::instance().setManual(false); }

    void springCourse_data()
    {
        QTest::addColumn<qreal>("damping");
        QTest::addColumn<bool>("passesTheEnd");
        QTest::newRow("under-damped") << 0.7 << true;
        QTest::newRow("critically damped") << 1.0 << false;
    }
    void springCourse()
    {
        QFETCH(qreal, damping);
        QFETCH(bool, passesTheEnd);
        const platform::PopupPresenter::Spring spring {700, damping, 1};
        QCOMPARE(platform::PopupPresenter::springValue(0, spring), 0.0);
        QCOMPARE(platform::PopupPresenter::springValue(1, spring), 1.0);
        qreal most = 0;
        // Samples the course from 0.01 to 0.99. An under-damped spring has to rise above 1
        // somewhere on the way; the critically damped one has to stay at or below it.
        for (int i = 1; i < 100; ++i)
            most = qMax(most, platform::PopupPresenter::springValue(i / 100.0, spring));
        QCOMPARE(most > 1.0, passesTheEnd);
        QVERIFY(qAbs(platform::PopupPresenter::springValue(0.95, spring) - 1) < 0.01);
    }

    void showAndDismissOnce()
    {
        QWidget host;
        host.resize(200, 300);
        auto *popup = new platform::View;
        QPointer<platform::View> guard(popup);
        auto *presenter = new platform::PopupPresenter(popup, &host);
        QCOMPARE(popup->parentWidget(), &host);
        QCOMPARE(popup->geometry(), host.rect());
        QList<qreal> shown;
        presenter->present({700, 0.7, 1}, [&shown](qreal v) { shown << v; });
        QCOMPARE(shown.value(0), 0.0);
        platform::Clock::instance().advance(700);
        QCOMPARE(shown.last(), 1.0);
        QVERIFY(presenter->isShowing());

        int completions = 0;
        QList<qreal> closing;
        presenter->dismiss(
            300, [&closing](qreal t) { closing << t; }, [&completions] { ++completions; });
        // Comes while the first dismissal is still running and is ignored, completion included:
        // the count stays at 1 after the clock has moved on.
        presenter->dismiss(300, {}, [&completions] { ++completions; });
        platform::Clock::instance().advance(300);
        QCOMPARE(closing.last(), 1.0);
        QCOMPARE(completions, 1);
        // The popup is deleted through the event queue, which no loop is serving here. Once the
        // queue is flushed, the QPointer has to have become null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
    }

    // A kept popup: dismissed on the spring's course, hidden but not deleted, presented
    // again over its view's present size; dismisses of a popup not showing do nothing.
    void keptPopupComesBack()
    {
        QWidget host;
        host.resize(200, 300);
        auto *popup = new platform::View;
        QPointer<platform::View> guard(popup);
        auto *presenter = new platform::PopupPresenter(popup, &host);
        presenter->setKeepsPopup(true);
        int completions = 0;
        // Nothing has been presented yet, so the completion must not be called, neither now nor by
        // the later advances.
        presenter->dismiss({400, 0.7, 1}, {}, [&completions] { ++completions; });
        QCOMPARE(completions, 0);

        const platform::PopupPresenter::Spring spring {400, 0.7, 1};
        presenter->present(spring, {});
        platform::Clock::instance().advance(400);
        QList<qreal> closing;
        presenter->dismiss(
            spring, [&closing](qreal v) { closing << v; }, [&completions] { ++completions; });
        presenter->dismiss(spring, {}, [&completions] { ++completions; });
        platform::Clock::instance().advance(400);
        QCOMPARE(completions, 1);
        QCOMPARE(closing.last(), 1.0);
        // The spring passes its end on the way out too.
        QVERIFY(*std::max_element(closing.begin(), closing.end()) > 1.0);
        // Flushing the deletions proves that none was queued: a kept popup is still alive
        // afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard);
        QVERIFY(popup->isHidden());
        QVERIFY(!presenter->isShowing());
        presenter->dismiss(spring, {}, [&completions] { ++completions; });
        platform::Clock::instance().advance(400);
        QCOMPARE(completions, 1);

        // Swaps width and height, so a popup still holding its first geometry would be found out.
        host.resize(300, 200);
        presenter->present(spring, {});
        QVERIFY(!popup->isHidden());
        QCOMPARE(popup->geometry(), host.rect());

        // A present during the dismissal cuts it short: the popup stays, without the
        // dismissal's completion.
        presenter->dismiss(spring, {}, [&completions] { ++completions; });
        // The dismissal is a quarter through its 400 when present() takes over. The next advance
        // brings the time since it began to 500, past its end, so a dismissal still running would
        // have raised the count.
        platform::Clock::instance().advance(100);
        presenter->present(spring, {});
        platform::Clock::instance().advance(400);
        QCOMPARE(completions, 1);
        QVERIFY(!popup->isHidden());
        QVERIFY(presenter->isShowing());
        QVERIFY(!presenter->isDismissing());
    }
};

QTEST_MAIN(PopupPresenterTest)
#include "tst_popuppresenter.moc"
