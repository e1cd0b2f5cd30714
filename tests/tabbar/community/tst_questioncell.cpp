/*
 * Checks the geometry, text and colours of a question row, V3DVideoTableViewCell, against sizes
 * worked out again in the test. The map built by question() goes both to setDic on a cell and to
 * the static heightForDic, and the two heights have to agree. The portrait size is shared through
 * Screen, so init sets 320 by 568 before a test or data row runs, and the end of the run puts back
 * 375 by 667. One cell is also filled twice, to show that a second question replaces the first.
 */
#include "TestHome.h"

#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "tabbar/community/V3DVideoTableViewCell.h"

#include <QtTest>

using platform::Screen;

namespace {

// 21 characters six times over, 126 in all, far too wide for one line of 250 design points at font
// 14.
const QString kLong = QStringLiteral("这是一个比较长的问题，需要好几行才能放下。").repeated(6);

// Content and nickname are QVariants, not strings, so that a test can pass a number, a list or
// nothing where a reply should hold text.
QVariantMap question(const QVariant &content, const QVariant &nickname = QStringLiteral("小林"))
{
    return {{"headportrait", QString()}, {"nickname", nickname},
            {"content", content},        {"difftime", QStringLiteral("3分钟前")},
            {"return_id", "12"},         {"return_user_id", "7"}};
}

} // namespace

class TestQuestionCell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        testsupport::useFreshHome();
        Screen::setPortraitSize(QSize(320, 568));
    }
    void cleanupTestCase() { Screen::setPortraitSize(QSize(375, 667)); }

    void aRowSizesItselfToItsText_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("text");
        QTest::newRow("one line, k 1") << QSize(320, 568) << QStringLiteral("怎么放松？");
        QTest::newRow("many lines, k 1") << QSize(320, 568) << kLong;
        QTest::newRow("many lines, k 375/320") << QSize(375, 667) << kLong;
        QTest::newRow("empty") << QSize(320, 568) << QString();
    }
    void aRowSizesItselfToItsText()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, text);
        Screen::setPortraitSize(screen);
        // Sizes are given for a screen 320 wide: k is 1 there and 375 / 320 = 1.171875 on the
        // wider one, where the text's left edge of 56 becomes 65.625 before toRect rounds it.
        const double k = screen.width() / 320.0;
        V3DVideoTableViewCell cell(platform::TableViewCell::Style::Default, "Cell");
        cell.setDic(question(text));

        // R = h + 5·(h − 33k)/17, h measured at 250k with font 14.
        const double h = TextViewHeight::heightForString(text, 14, 250 * k);
        // At k 1 an h of 67 gives 67 + 5·34/17 = 77, so the time label starts at 112 and the row
        // is 127 high. An h under 33k makes the added part negative. The narrowing to float
        // matters: heightForDic is compared below as a double, where the lost digits would show.
        const float r = float(h + 5 * (h - 33 * k) / 17);
        QCOMPARE(cell.contentLab->geometry(), QRectF(56 * k, 35 * k, 250 * k, r).toRect());
        QCOMPARE(cell.contentLab->text(), text);
        QCOMPARE(cell.contentLab->lineSpacing(), 5 * k);
        // The time 35 plain points under the text, the row 50 design points more.
        QCOMPARE(cell.timeLab->geometry(), QRectF(56 * k, r + 35, 250 * k, 10 * k).toRect());
        QCOMPARE(cell.timeLab->text(), QStringLiteral("3分钟前"));
        QCOMPARE(cell.size(), QSizeF(screen.width(), r + 50 * k).toSize());
        // The list's height needs no row.
        QCOMPARE(V3DVideoTableViewCell::heightForDic(question(text)), qreal(r + 50 * k));
        // heightForDic keeps its fraction while a widget's height is whole, so the two agree only
        // after rounding.
        QCOMPARE(cell.height(), qRound(V3DVideoTableViewCell::heightForDic(question(text))));

        QCOMPARE(cell.headImg->geometry(), Screen::rect(10, 10, 36, 36));
        QCOMPARE(cell.headImg->cornerRadius(), 18 * k);
        QCOMPARE(cell.nameLab->geometry(), Screen::rect(56, 18, 200, 20));
        QCOMPARE(cell.nameLab->text(), QStringLiteral("小林"));
        QCOMPARE(cell.nameLab->textColor(), QColor("#333333"));
        QCOMPARE(cell.contentLab->textColor(), QColor("#666666"));
        QCOMPARE(cell.timeLab->textColor(), QColor("#999999"));
        QCOMPARE(cell.line->backgroundColor(), QColor("#f2f2f2"));
        QCOMPARE(cell.line->y(), 0);
        QVERIFY(!cell.headImg->image().isNull()); // the placeholder while nothing loads
        testsupport::saveScreen(&cell,
                                QStringLiteral("questioncell_%1").arg(QTest::currentDataTag()));
    }

    // Whatever a reply holds, the row shows text, never "(null)" or markup.
    void badValuesShowAsPlainText_data()
    {
        QTest::addColumn<QVariantMap>("dic");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QVariantMap missing;
        QTest::newRow("nothing") << missing << QString() << QString();
        // question() takes the content first but the columns hold the name first: 15 is the
        // content, 7 the nickname.
        QTest::newRow("numbers") << question(15, 7) << QStringLiteral("7") << QStringLiteral("15");
        QTest::newRow("lists and maps")
            << question(QVariantList {1}, QVariantMap {{"a", 1}}) << QString() << QString();
        // The keys are present here but hold a null pointer and an invalid QVariant, unlike the
        // first row, whose map has no keys.
        QTest::newRow("null") << question(QVariant::fromValue(nullptr), QVariant()) << QString()
                              << QString();
        QTest::newRow("markup") << question(QStringLiteral("<b>粗</b><img src=x>"),
                                            QStringLiteral("<i>名</i>"))
                                << QStringLiteral("<i>名</i>")
                                << QStringLiteral("<b>粗</b><img src=x>");
    }
    void badValuesShowAsPlainText()
    {
        QFETCH(QVariantMap, dic);
        QFETCH(QString, name);
        QFETCH(QString, content);
        V3DVideoTableViewCell cell(platform::TableViewCell::Style::Default, "Cell");
        cell.setDic(dic);
        QCOMPARE(cell.nameLab->text(), name);
        // Equal text alone would not prove this: a label on Qt's automatic format keeps the tags
        // in text() and still draws them as markup.
        QCOMPARE(cell.nameLab->textFormat(), Qt::PlainText);
        QCOMPARE(cell.contentLab->text(), content);
        QCOMPARE(cell.height(), qRound(V3DVideoTableViewCell::heightForDic(dic)));
    }

    // A reused row shows only its new question.
    void aReusedRowForgetsItsLastQuestion()
    {
        V3DVideoTableViewCell cell(platform::TableViewCell::Style::Default, "Cell");
        cell.setDic(question(kLong));
        const int tall = cell.height();
        // The cell is not reset in between, so setDic itself has to shrink the height and
        // overwrite the texts.
        cell.setDic(question(QStringLiteral("短"), QStringLiteral("阿强")));
        QVERIFY(cell.height() < tall);
        QCOMPARE(cell.nameLab->text(), QStringLiteral("阿强"));
        QCOMPARE(cell.contentLab->text(), QStringLiteral("短"));
    }
};

QTEST_MAIN(TestQuestionCell)
#include "tst_questioncell.moc"
