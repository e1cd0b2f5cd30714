/*
 * Runs a countdown view on a hand-driven clock and checks its count, its four texts, its layout
 * and the callback at zero. initTestCase puts the shared Clock into manual mode at 0, so time
 * moves just when a test calls advance, and a tick falls due after every full 1000 ms counted from
 * setTimestamp. The tests set a count, advance, then read timestamp() and texts(). The clock and
 * the view from shareCountDown live on from test to test, so no callback into a test's locals may
 * stay behind on them.
 */
#include "TestHome.h"
#include "platform/core/Clock.h"
#include "platform/widgets/CZCountDownView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>
#include <QTest>

namespace {

void advance(qint64 ms)
{
    platform::Clock::instance().advance(ms);
}

QStringList texts(CZCountDownView &view)
{
    return {view.dayLabel()->text(), view.hourLabel()->text(), view.minuesLabel()->text(),
            view.secondsLabel()->text()};
}

} // namespace

class tst_CountDownView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useFreshHome();
        platform::Clock::instance().setManual(true, 0);
    }

    void labelTexts_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("9999") << qint64(9999) << QStringList {"0天", "2时", "46分", "39秒"};
        QTest::newRow("86399") << qint64(86399) << QStringList {"0天", "23时", "59分", "59秒"};
        // 90061 = 86400 + 3600 + 60 + 1, and single digits stay unpadded.
        QTest::newRow("one of each") << qint64(90061) << QStringList {"1天", "1时", "1分", "1秒"};
        QTest::newRow("zero") << qint64(0) << QStringList {"0天", "0时", "0分", "0秒"};
        // Days are the largest unit, so 366 of them do not roll over into a year.
        QTest::newRow("a year") << qint64(366 * 86400 + 59)
                                << QStringList {"366天", "0时", "0分", "59秒"};
    }
    void labelTexts()
    {
        QFETCH(qint64, seconds);
        QFETCH(QStringList, expected);
        CZCountDownView view;
        view.getDetailTimeWithTimestamp(seconds);
        QCOMPARE(texts(view), expected);
    }

    void countsDownOneASecond()
    {
        QWidget screen;
        screen.resize(375, 200);
        screen.setStyleSheet("background: #333");
        auto *view = CZCountDownView::countDown();
        view->setParent(&screen);
        view->setGeometry(10, 20, 180, 30);
        QCOMPARE(view->objectName(), QString("CZCountDownView"));
        view->setTimestamp(10000);
        // Nothing is written before the first tick; only the colons show.
        QCOMPARE(texts(*view), QStringList({"", "", "", ""}));
        for (platform::Label *separator : view->separateLabelArrM())
            QCOMPARE(separator->text(), QString(":"));
        advance(999);
        QCOMPARE(view->timestamp(), 10000);
        advance(1);
        QCOMPARE(view->timestamp(), 9999);
        QCOMPARE(texts(*view), QStringList({"0天", "2时", "46分", "39秒"}));
        advance(5000);
        QCOMPARE(view->timestamp(), 9994);
        QCOMPARE(view->secondsLabel()->text(), QString("34秒"));
        screen.show();
        testsupport::saveScreen(&screen, "countdown");

        // Setting a count again restarts from it, still one a second.
        advance(500);
        // The old count was half a second into its next tick. Had its timer been kept, a tick
        // would come after 500 ms and the check at 999 would already read 86399.
        view->setTimestamp(86400);
        advance(999);
        QCOMPARE(view->timestamp(), 86400);
        advance(1);
        QCOMPARE(texts(*view), QStringList({"0天", "23时", "59分", "59秒"}));
        advance(3000);
        QCOMPARE(view->timestamp(), 86396);
    }

    void stopsAtZeroAndRunsTheBlockOnce()
    {
        CZCountDownView view;
        int stops = 0;
        view.setTimerStopBlock([&stops] { ++stops; });
        view.setTimestamp(2);
        // Both ticks fall into this one jump: 2 to 1, then 1 to 0, where the block runs and
        // counting ends.
        advance(2000);
        QCOMPARE(view.timestamp(), 0);
        QCOMPARE(texts(view), QStringList({"0天", "0时", "0分", "0秒"}));
        QCOMPARE(stops, 1);
        QVERIFY(!view.isCounting());
        advance(5000);
        QCOMPARE(stops, 1);
        QCOMPARE(view.timestamp(), 0);
    }

    void settingZeroOrLessStopsWithoutTheBlock_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("negative") << qint64(-30);
    }
    // Setting zero or less works as a cancel: the count becomes 0 and the timer ends, but the
    // labels keep their last texts and the block, meant for a count that runs out by itself, is
    // not called.
    void settingZeroOrLessStopsWithoutTheBlock()
    {
        QFETCH(qint64, value);
        CZCountDownView view;
        int stops = 0;
        view.setTimerStopBlock([&stops] { ++stops; });
        view.setTimestamp(100);
        advance(3000);
        // Three ticks have brought the count to 97, so the labels read 0天, 0时, 1分 and 37秒.
        const QStringList before = texts(view);
        view.setTimestamp(value);
        QVERIFY(!view.isCounting());
        QCOMPARE(view.timestamp(), 0);
        advance(5000);
        QCOMPARE(texts(view), before);
        QCOMPARE(stops, 0);
    }

    void columnsAndColons()
    {
        CZCountDownView view(QRect(0, 0, 180, 15));
        QCOMPARE(view.dayLabel()->geometry(), QRect(0, 0, 45, 15));
        QCOMPARE(view.hourLabel()->geometry(), QRect(45, 0, 45, 15));
        QCOMPARE(view.minuesLabel()->geometry(), QRect(90, 0, 45, 15));
        QCOMPARE(view.secondsLabel()->geometry(), QRect(135, 0, 45, 15));
        QCOMPARE(view.separateLabelArrM().size(), 3);
        // The colons step by 44, one point less than a column of 180 / 4 = 45, and are 5 wide, so
        // each still covers a column edge.
        QCOMPARE(view.separateLabelArrM()[0]->geometry(), QRect(44, 0, 5, 15));
        QCOMPARE(view.separateLabelArrM()[1]->geometry(), QRect(88, 0, 5, 15));
        QCOMPARE(view.separateLabelArrM()[2]->geometry(), QRect(132, 0, 5, 15));
        QVERIFY(view.timeLabelArrM().isEmpty());
        QCOMPARE(view.dayLabel()->font().pixelSize(), 18);
        QCOMPARE(view.dayLabel()->alignment(), Qt::AlignCenter);
        view.resize(400, 40);
        // Qt holds back the resize event of a hidden widget until it is shown, so the new columns,
        // 400 / 4 = 100 wide, are read after show().
        view.show();
        QCOMPARE(view.secondsLabel()->geometry(), QRect(300, 0, 100, 40));
    }

    void backgroundSitsBehindTheLabels()
    {
        QWidget screen;
        screen.resize(240, 60);
        CZCountDownView view(QRect(20, 10, 200, 40), &screen);
        view.setBackgroundImageName("velmora");
        view.setBackgroundImageName("velmora");
        QCOMPARE(view.backgroundImageName(), QString("velmora"));
        const auto backgrounds = view.findChildren<platform::ImageView *>("backgroundImageView");
        QCOMPARE(backgrounds.size(), 1);
        QCOMPARE(backgrounds.first()->geometry(), QRect(0, 0, 200, 40));
        const QObjectList order = view.children();
        // Siblings are painted in the order of children(), so the lower index puts the image
        // beneath the label.
        QVERIFY(order.indexOf(backgrounds.first()) < order.indexOf(view.dayLabel()));
        QVERIFY(!backgrounds.first()->image().isNull());
        view.setTimestamp(3723);
        advance(1000);
        screen.show();
        testsupport::saveScreen(&screen, "countdown-background");
    }

    // One screen holds an ordinary child and the shared view, and is deleted in mid-count. The
    // child must take its timer with it, while the shared view is left with a null parent and goes
    // on counting from 2.
    void tickDiesWithTheScreenAndTheSharedViewSurvives()
    {
        CZCountDownView *shared = CZCountDownView::shareCountDown();
        QCOMPARE(CZCountDownView::shareCountDown(), shared);
        QCOMPARE(shared->size(), QSize(0, 0));
        int ownStops = 0;
        int sharedStops = 0;
        QPointer<CZCountDownView> own;
        {
            auto *screen = new QWidget;
            own = new CZCountDownView(QRect(0, 0, 180, 15), screen);
            own->setTimerStopBlock([&ownStops] { ++ownStops; });
            own->setTimestamp(3);
            shared->setParent(screen);
            shared->setTimerStopBlock([&sharedStops] { ++sharedStops; });
            shared->setTimestamp(3);
            advance(1000);
            delete screen;
        }
        QVERIFY(own.isNull());
        QCOMPARE(CZCountDownView::shareCountDown(), shared);
        QCOMPARE(shared->parentWidget(), nullptr);
        advance(5000);
        QCOMPARE(ownStops, 0);
        QCOMPARE(sharedStops, 1);
        // The next screen takes over the shared view as it is.
        QCOMPARE(shared->secondsLabel()->text(), QString("0秒"));
        // The block refers to a local of this function and the shared view lives on after it, so
        // the block has to be cleared here.
        shared->setTimerStopBlock({});
    }

    // The block runs inside the view's own tick, so the view is gone by the time the block returns
    // there, and the tick must not touch a member after the call. The last three seconds would
    // expose a timer left behind.
    void stopBlockMayDeleteTheView()
    {
        QPointer<CZCountDownView> view = new CZCountDownView;
        view->setTimerStopBlock([&view] { delete view.data(); });
        view->setTimestamp(1);
        advance(1000);
        QVERIFY(view.isNull());
        advance(3000);
    }
};

QTEST_MAIN(tst_CountDownView)
#include "tst_countdownview.moc"
