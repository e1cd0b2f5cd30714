#include "DemoServerFixture.h"

#include <QRegularExpression>
#include <sqlite3.h>

using namespace demoservertest;

// What the demo server keeps in its data folder: featured-host applications as they were sent,
// across restarts and in the table older servers made; and all of it private, or said to be
// not.
class TestDemoStore
    : public QObject
    , public DemoServerFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startFresh(); }
    void cleanup() { stop(); }

    // A code that has expired is dropped from the store as the server lets go of the phones
    // it no longer follows; a live one is kept.
    void expiredCodesAreDropped()
    {
        for (const char *phone : {"13800000094", "13800000095"})
            QVERIFY(postCall(&M::postCode, {{"phone_number", phone}}).success);
        QCOMPARE(server->store().rowCount("codes"), 2);
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(data->path() + "/demo.db").constData(), &db),
                 SQLITE_OK);
        const QByteArray age = "UPDATE codes SET created = created - "
            + QByteArray::number(demo::DemoStore::codeLifeSecs + 1)
            + " WHERE phone = '13800000094'";
        QCOMPARE(sqlite3_exec(db, age.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        server->letGoOfOldCodes();
        QCOMPARE(server->store().rowCount("codes"), 1);
        QVERIFY(!postCall(&M::zhuce,
                          {{"phone_number", "13800000094"},
                           {"password", "secret94"},
                           {"code", server->lastCode("13800000094")}})
                     .success);
        QVERIFY(postCall(&M::zhuce,
                         {{"phone_number", "13800000095"},
                          {"password", "secret95"},
                          {"code", server->lastCode("13800000095")}})
                    .success);
    }

    // Every field of an application is kept as it was sent, the texts at their bounds, and
    // read back after a restart on the same data folder; the table is the one older servers
    // made, so their stores keep working.
    void anApplicationSurvivesARestart()
    {
        const QString id = registerUser("13800000091", "secret91");
        QVERIFY(!id.isEmpty());
        const int line = demo::DemoServer::maxApplicationLineLength;
        const QList<std::pair<QString, int>> texts {
            {"telphone", line},
            {"weixin", line},
            {"career_info", line},
            {"skilful_info", line},
            {"information", demo::DemoServer::maxApplicationTextLength}};
        QVariantMap sent {{"user_id", id}};
        for (const auto &[name, limit] : texts) {
            // Each its own, so that a field read back under another's name shows.
            const QString value = name + QString(" %1 主播 ✓").arg(sent.size());
            sent.insert(name, value.leftJustified(limit, QChar(0x4E00 + int(sent.size()))));
        }
        QVERIFY(postCall(&M::V3postGuest, sent).success);
        QTRY_COMPARE(QDVNetworkManager::share()->networkQueue()->requestsCount(), 0);
        server.reset();
        start();
        QCOMPARE(server->guestApplications(), QList<QVariantMap> {sent});
        QCOMPARE(server->hostFlag(id.toLongLong()), QString("1"));

        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(data->path() + "/demo.db").constData(), &db,
                                 SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        sqlite3_stmt *table = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db,
                                    "SELECT sql FROM sqlite_master WHERE name = "
                                    "'guest_applications'",
                                    -1, &table, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(table), SQLITE_ROW);
        const QByteArray schema(reinterpret_cast<const char *>(sqlite3_column_text(table, 0)));
        sqlite3_finalize(table);
        sqlite3_close(db);
        QCOMPARE(schema,
                 QByteArray("CREATE TABLE guest_applications (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " host INTEGER, user_id TEXT, telphone TEXT, weixin TEXT, career_info"
                            " TEXT, skilful_info TEXT, information TEXT, created INTEGER)"));
    }

    void applicationFieldsAreBounded_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("limit");
        const int line = demo::DemoServer::maxApplicationLineLength;
        QTest::newRow("user id") << "user_id"
                                 << "用户编号" << line;
        QTest::newRow("phone") << "telphone"
                               << "手机号" << line;
        QTest::newRow("chat id") << "weixin"
                                 << "微信号" << line;
        QTest::newRow("career") << "career_info"
                                << "职业" << line;
        QTest::newRow("skills") << "skilful_info"
                                << "擅长" << line;
        QTest::newRow("introduction") << "information"
                                      << "资料" << demo::DemoServer::maxApplicationTextLength;
    }

    // Each field of an application is taken up to its bound; one character more is refused
    // with an error that names the field and its bound, and nothing is stored.
    void applicationFieldsAreBounded()
    {
        QFETCH(QString, field);
        QFETCH(QString, what);
        QFETCH(int, limit);
        const auto send = [&](int length) {
            QVariantMap application {{"user_id", "0"}, {"telphone", "13800000092"}};
            application.insert(field, QString(length, 'a'));
            return postCall(&M::V3postGuest, application);
        };
        QVERIFY(send(limit).success);
        const Reply refused = send(limit + 1);
        QVERIFY(!refused.success);
        QCOMPARE(refused.result.toString(), QString("%1过长，最多%2字").arg(what).arg(limit));
        QCOMPARE(server->guestApplications().size(), 1);
    }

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
