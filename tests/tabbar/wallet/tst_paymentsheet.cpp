/*
 * Shows the password sheet over a plain screen and follows it from its opening spring to its
 * deletion. A shared helper sets up window and sheet and records the digits handed over, while
 * Stage::settle() moves the clock, so tests can stop just before or after an animation ends.
 * Typing and pasting go to the six-digit box, whose content decides the dots and whether the next
 * button is enabled. Closing must hand over nothing, and the next button must hand over its digits
 * once.
 */
#include "WalletFixture.h"

#include "common/Extension.h"
#include "platform/ui/Keyboard.h"

using namespace wallettest;

namespace {
QColor dark()
{
    return Extension::colorWithHexString("#333333");
}
QColor grey()
{
    // QColor compares its 16-bit components exactly, so the expected value is built from 0.88 too;
    // the nearby #e0e0e0 would not be equal.
    return QColor::fromRgbF(0.88f, 0.88f, 0.88f, 1.0f);
}
} // namespace

// The password sheet over a plain screen: its geometry on two phones, the typing rule and
// its dots, "╳" and "下一步" on the moved clock, and presses that must count once.
class PaymentSheetTest : public QObject
{
    Q_OBJECT

    struct Shown
    {
        // Turns null once the sheet is deleted, which is how the tests see that closing has
        // finished.
        QPointer<DCPaymentView> sheet;
        // Keeps one entry per call of the complete handler, so a double hand-over shows as a
        // second entry.
        QStringList handed;
    };

    // The Shown lives on the heap because the handler keeps its address, which must stay the same
    // when the result is returned. The caller has to hold it for as long as the sheet can still
    // hand over digits.
    std::unique_ptr<Shown> show(Stage &stage, const QSize &points = QSize(375, 667))
    {
        platform::Screen::setPortraitSize(points);
        stage.window = std::make_unique<platform::PhoneWindow>(points);
        stage.nav = new platform::NavigationController(new StandIn("behind"));
        stage.window->setRootViewController(stage.nav);
        stage.window->show();
        auto shown = std::make_unique<Shown>();
        auto *sheet = new DCPaymentView;
        sheet->setTitle(QStringLiteral("提现"));
        sheet->setDetail(QStringLiteral("请输入提现密码"));
        // The sheet gets no parent here and finds the phone window itself, so the window must
        // already be on screen.
        sheet->show();
        Shown *target = shown.get();
        sheet->setCompleteHandle([target](const QString &digits) { target->handed << digits; });
        shown->sheet = sheet;
        return shown;
    }

private Q_SLOTS:
    void geometry_data()
    {
        QTest::addColumn<QSize>("points");
        QTest::addColumn<QRect>("card");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QRect>("next");
        // y = H − 516 + 64 W / 320; the box B = W − 110 wide, B / 6 high, 200 − B / 6 − 70 down.
        QTest::newRow("375 x 667") << QSize(375, 667) << QRect(40, 226, 295, 200)
                                   << QRect(15, 86, 265, 44) << QRect(15, 150, 265, 47);
        QTest::newRow("320 x 568") << QSize(320, 568) << QRect(40, 116, 240, 200)
                                   << QRect(15, 95, 210, 35) << QRect(15, 150, 210, 40);
    }
    void geometry()
    {
        QFETCH(QSize, points);
        QFETCH(QRect, card);
        QFETCH(QRect, box);
        QFETCH(QRect, next);
        Stage stage;
        auto shown = show(stage, points);
        DCPaymentView *sheet = shown->sheet;
        QCOMPARE(sheet->parentWidget(), stage.window.get());
        QCOMPARE(sheet->geometry(), QRect(QPoint(0, 0), points));
        // The spring starts large and clear, and rests at the card's frame.
        QVERIFY(sheet->paymentAlert()->width() > card.width());
        QCOMPARE(platform::ViewHelpers::alpha(sheet->paymentAlert()), 0.0);
        Stage::settle(DCPaymentView::showMs);
        QCOMPARE(sheet->paymentAlert()->geometry(), card);
        QCOMPARE(platform::ViewHelpers::alpha(sheet->paymentAlert()), 1.0);
        QCOMPARE(sheet->inputView()->geometry(), box);
        QCOMPARE(sheet->nextBtn()->geometry(), next);
        QVERIFY(sheet->inputView()->hasFocus());
        // Kept as a fraction and rounded once per dot, so errors do not add up. At 375 points a
        // cell is 44.17 wide and the last dot sits at 17.08 + 220.83, rounded to 238; whole cells
        // of 44 would put it at 237.
        const qreal cell = (points.width() - 110) / 6.0;
        for (int i = 0; i < 6; ++i) {
            QWidget *dot = sheet->inputView()->pwdIndicatorArr().at(i);
            QCOMPARE(dot->size(), QSize(10, 10));
            QCOMPARE(dot->x(), qRound((cell - 10) / 2 + cell * i));
            QVERIFY(dot->isHidden());
        }
        // The number pad comes up for the box.
        QVERIFY(platform::Keyboard::shared().isVisible());
        QCOMPARE(platform::Keyboard::shared().page(), platform::Keyboard::Page::NumberPad);
        // The overlay takes every touch: nothing behind the card (above the keyboard) can be
        // reached.
        const QPoint outside(5, points.height() - platform::Keyboard::keyboardHeight - 5);
        // childAt() returns the deepest widget at the point, which may be the sheet or something
        // inside it; either one keeps the touch from the screen behind.
        QWidget *hit = stage.window->childAt(outside);
        QVERIFY(hit == sheet || sheet->isAncestorOf(hit));
        QCOMPARE(sheet->findChild<platform::Label *>("amountLabel")->text(), QString());
        QCOMPARE(sheet->findChild<platform::Label *>("titleLabel")->text(), QStringLiteral("提现"));
        testsupport::saveScreen(stage.window.get(),
                                QStringLiteral("withdraw_sheet_%1").arg(points.width()));
    }

    void typingRule()
    {
        Stage stage;
        auto shown = show(stage);
        DCPaymentView *sheet = shown->sheet;
        Stage::settle(DCPaymentView::showMs);
        SixDigitEntry *entry = sheet->inputView();
        QTest::keyClicks(entry, "12345");
        QCOMPARE(entry->visibleDots(), 5);
        QVERIFY(!sheet->nextBtn()->isEnabled());
        QCOMPARE(sheet->nextBtn()->backgroundColor(), grey());
        QTest::keyClicks(entry, "6");
        QCOMPARE(entry->visibleDots(), 6);
        QVERIFY(sheet->nextBtn()->isEnabled());
        QCOMPARE(sheet->nextBtn()->backgroundColor(), dark());
        // A seventh digit is dropped and does not push out an earlier one.
        QTest::keyClicks(entry, "7");
        QCOMPARE(entry->text(), QString("123456"));
        // Below six digits the button is grey again, so it always sends what the dots show.
        QTest::keyClick(entry, Qt::Key_Backspace);
        QCOMPARE(entry->visibleDots(), 5);
        QVERIFY(!sheet->nextBtn()->isEnabled());
        QCOMPARE(sheet->nextBtn()->backgroundColor(), grey());
        // The new digit takes the place of the deleted one, and tempStr() must follow the box:
        // 123459, not the earlier 123456.
        QTest::keyClicks(entry, "9");
        QCOMPARE(sheet->tempStr(), QString("123459"));
        // Two presses more than there are digits, so deleting in an empty box must do nothing.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(entry, Qt::Key_Backspace);
        QCOMPARE(entry->visibleDots(), 0);
        QCOMPARE(entry->text(), QString());
    }

    // A paste is taken whole or not at all. "34567" after "12" would make seven digits, so the box
    // keeps "12" and is not filled up to "123456".
    void pastes_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        QTest::newRow("a letter among digits") << ""
                                               << "12a456"
                                               << "";
        QTest::newRow("seven digits") << ""
                                      << "1234567"
                                      << "";
        QTest::newRow("past six") << "12"
                                  << "34567"
                                  << "12";
        QTest::newRow("six digits") << ""
                                    << "123456"
                                    << "123456";
        // QChar::isDigit() accepts full-width digits, so this row holds the box to plain 0 to 9.
        QTest::newRow("full-width") << "" << QStringLiteral("１２３４５６") << "";
    }
    void pastes()
    {
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        Stage stage;
        auto shown = show(stage);
        Stage::settle(DCPaymentView::showMs);
        SixDigitEntry *entry = shown->sheet->inputView();
        QTest::keyClicks(entry, before);
        Stage::paste(entry, pasted);
        QCOMPARE(entry->text(), after);
        QCOMPARE(entry->visibleDots(), int(after.size()));
        QCOMPARE(shown->sheet->nextBtn()->isEnabled(), after.size() == 6);
    }

    void closeTellsNobody()
    {
        Stage stage;
        auto shown = show(stage);
        Stage::settle(DCPaymentView::showMs);
        QTest::keyClicks(shown->sheet->inputView(), "123456");
        stage.click(shown->sheet->findChild<platform::Button *>("closeBtn"));
        // The sheet outlives the press while its closing animation runs, but the box has to give
        // up focus at once.
        QVERIFY(shown->sheet);
        QVERIFY(!shown->sheet->inputView()->hasFocus());
        Stage::settle(DCPaymentView::closeMs);
        // deleteLater() normally waits for the event loop, so the pending deletion is carried out
        // here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shown->sheet);
        // Six digits were ready to send, so an empty list shows that closing discards them.
        QVERIFY(shown->handed.isEmpty());
    }

    void nextHandsTheDigitsOnce()
    {
        Stage stage;
        auto shown = show(stage);
        Stage::settle(DCPaymentView::showMs);
        DCPaymentView *sheet = shown->sheet;
        QTest::keyClicks(sheet->inputView(), "314159");
        stage.click(sheet->nextBtn());
        QCOMPARE(shown->handed, QStringList({"314159"}));
        // The first press disables it: a second press, or a call, hands nothing more.
        QVERIFY(!sheet->nextBtn()->isEnabled());
        stage.click(sheet->nextBtn());
        // A direct call gets past the disabled button, so goNext() needs its own guard against a
        // second hand-over.
        sheet->goNext();
        QCOMPARE(shown->handed.size(), 1);
        // Ten milliseconds before the delay ends the card is still fully opaque. The next 20 pass
        // that point and start the closing, which then needs closeMs before the sheet can go.
        Stage::settle(DCPaymentView::nextDelayMs - 10);
        QCOMPARE(platform::ViewHelpers::alpha(sheet->paymentAlert()), 1.0);
        Stage::settle(20);
        QVERIFY(shown->sheet);
        Stage::settle(DCPaymentView::closeMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shown->sheet);
        QCOMPARE(shown->handed.size(), 1);
    }

    void anAmountShowsWhenSet()
    {
        Stage stage;
        auto shown = show(stage);
        // Zero counts as no amount and leaves the label empty. A set amount gets two decimals and
        // two trailing spaces, so 12.5 reads "￥12.50  ".
        shown->sheet->setAmount(0);
        QCOMPARE(shown->sheet->findChild<platform::Label *>("amountLabel")->text(), QString());
        shown->sheet->setAmount(12.5);
        QCOMPARE(shown->sheet->findChild<platform::Label *>("amountLabel")->text(),
                 QStringLiteral("￥12.50  "));
    }
};

QTEST_MAIN(PaymentSheetTest)
#include "tst_paymentsheet.moc"
