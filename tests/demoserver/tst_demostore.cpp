#include "DemoServerFixture.h"

#include <QRegularExpression>

using namespace demoservertest;

// What the demo server keeps in its data folder: kept private, or said to be not.
class TestDemoStore
    : public QObject
    , public DemoServerFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startFresh(); }
    void cleanup() { stop(); }

    void whatCannotBeMadePrivateIsSaidSo_data()
    {
        // The data folder; where the store's file is a link, what it points to; the path that
        // the warning names, none when there is none.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("storeLink");
        QTest::addColumn<QString>("named");
        // The process file system takes no permission changes from anyone, root included,
        // as a FAT stick takes none.
        QTest::newRow("data folder on a file system without permissions")
            << "/proc/self" << QString() << "/proc/self";
        QTest::newRow("store on a file system without permissions") << "linked"
                                                                    << "/proc/self"
                                                                    << "linked/demo.db";
        QTest::newRow("a folder and store that can be private")
            << "plain" << QString() << QString();
    }

    // The data folder and the store keep verification codes: one the file system will not
    // make its owner's alone is named in a warning.
    void whatCannotBeMadePrivateIsSaidSo()
    {
        QFETCH(QString, folder);
        QFETCH(QString, storeLink);
        QFETCH(QString, named);
        if (!QFileInfo::exists("/proc/self/status"))
            QSKIP("needs the process file system");
        const auto inData = [this](const QString &path) {
            return path.startsWith('/') ? path : data->path() + '/' + path;
        };
        if (!storeLink.isEmpty()) {
            QVERIFY(QDir().mkpath(inData(folder)));
            QVERIFY(QFile::link(storeLink, inData(folder) + "/demo.db"));
        }
        const QRegularExpression warning("cannot be made its owner's alone");
        if (named.isEmpty()) {
            QTest::failOnWarning(warning);
        } else {
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression("^Demo server: " + QRegularExpression::escape(inData(named))
                                   + " cannot be made its owner's alone"));
        }
        demo::DemoServer other(inData(folder));
        if (named.isEmpty())
            QVERIFY(other.store().isOpen());
    }
};

QTEST_GUILESS_MAIN(TestDemoStore)
#include "tst_demostore.moc"
