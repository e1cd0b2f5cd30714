/*
 * Runs a table of 62 request classes through the network manager and checks what the server saw,
 * what the caller received and how many records the error log gained. replies_data turns each
 * table row into several outcomes. replies sets up the server for one of them, sends the request
 * through makeCall, and works out the expected result from the row's codes, payloads and family.
 * The later tests use single calls to pin down how the code field is read, what reaches the
 * console, and that markup inside JSON is not taken for an error page. Addresses come from
 * environment variables, which must be set before a call.
 */
#include "LoopbackServer.h"
#include "NetworkTestUtil.h"
#include "TestHome.h"

#include "common/QDV.h"
#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"
#include "network/ReplyRule.h"
#include "network/ServerAddress.h"
#include "network/requests/postQuestion.h"

#include <QtTest>

using testsupport::LoopbackServer;
using Family = ReplyRule::Family;
using Payload = ReplyRule::Payload;

namespace {

using GetCall = void (QDVNetworkManager::*)(const QString &, QDVCallBack, QObject *);
using PostCall = void (QDVNetworkManager::*)(const QVariantMap &, QDVCallBack, QObject *);

// Stands for a server that cannot be reached: nothing is expected to listen on this port. The
// closing slash is needed because pointEverythingAt joins "chat/" straight onto it.
const char *const closedServer = "http://127.0.0.1:9/";

// One request class as the call tables give it.
struct ClassCase
{
    // Labels the data rows and is the key for find, so it must be unique: with two equal names the
    // first entry would be tested twice and the second not at all.
    const char *name;
    // At most one of the two pointers is set, and makeCall chooses the kind of call by it. Both
    // are null for postQuestion, which is queued by hand.
    GetCall get = nullptr;
    PostCall post = nullptr;
    // Written without a leading slash. A closing slash counts: V5ping expects
    // "QuestionList/Information/" and getQuestion the same address without it.
    const char *path; // as the server sees it
    // The codes that mean success. An empty list means that the class makes no code test, so a
    // reply with any code, or with none, is a success.
    QList<int> codes;
    // The part of the reply handed to the caller on success; the next field is the same for a
    // failing code. Neither applies to a transport failure or an HTML page, where the caller gets
    // text.
    Payload success;
    Payload failure;
    // Decides what is logged. Quiet expects no record at all. Plain expects one for a transport
    // failure or an HTML page, but none for a failing code. Logged and WholeReply expect one for a
    // failing code as well.
    Family family;
};

// Builds a GET row and leaves the post pointer null, so that the table needs no empty column. P
// does the reverse.
ClassCase G(const char *name, GetCall call, const char *path, QList<int> codes, Payload s,
            Payload f, Family family)
{
    return {name, call, nullptr, path, codes, s, f, family};
}
ClassCase P(const char *name, PostCall call, const char *path, QList<int> codes, Payload s,
            Payload f, Family family)
{
    return {name, nullptr, call, path, codes, s, f, family};
}

using M = QDVNetworkManager;
using enum ReplyRule::Payload;

// Built on first use and never changed afterwards, so the pointers that find returns stay valid
// for the whole run.
const QList<ClassCase> &classes()
{
    // Several rows share an address and differ in their codes, so a code that is a success for one
    // is a failure for another. PutQuestion/Information, for example, is used by V5resumX with
    // 1706, by question with 1407 and by postQuestion with 1111. A new row also changes the totals
    // checked in initTestCase.
    static const QList<ClassCase> all = {
        P("Sanfang", &M::otherLog, "ThreePartyLogin/Login", {3002, 3003}, Whole, Message,
          Family::Plain),
        G("GetUnionid", &M::getUnionid, "chat/sns/userinfo", {}, Whole, Message, Family::Plain),
        G("Z2loc", &M::Z2loc, "z2loc/fetch", {}, Result, Message, Family::Plain),
        P("Shouji", &M::phoneLog, "MobileLogin/Login", {5002}, Whole, Message, Family::Plain),
        P("PostCodeMa", &M::postCode, "Code/SendOut", {3002}, Whole, Message, Family::Plain),
        P("Zhuce", &M::zhuce, "MobileRegister/Register", {4004}, Info, Message, Family::Plain),
        P("YanCodeMa", &M::yanCode, "Code/FindBack", {4002}, Info, Message, Family::Plain),
        P("Wang1", &M::wangjiMima, "ForgetPassword/Forget", {6004}, Info, Message, Family::Plain),
        P("V5token", &M::putToken, "Token/Information", {2202}, Whole, Message, Family::Plain),
        P("photofile", &M::tupianFiles, "index.php/Test/index", {5005, 5003}, Info, Message,
          Family::Plain),
        P("Tuison", &M::tuisong, "MessageReturn/info", {5701}, Info, Message, Family::Quiet),
        G("V5Index", &M::V5Index, "HomePage/Information/", {9002, 9003}, Info, Whole,
          Family::WholeReply),
        G("V5ping", &M::V5pingX, "QuestionList/Information/", {1202, 1203}, Whole, Whole,
          Family::WholeReply),
        P("V5Collect", &M::V5postCollect, "Collection/Up", {1306}, Whole, Message, Family::Plain),
        P("V5NoCollect", &M::V5postNoCollect, "Collection/Down", {1406}, Whole, Message,
          Family::Plain),
        P("V5dianZan", &M::V5zan, "QuestionClickLike/Information", {1805}, Whole, Message,
          Family::Plain),
        P("V5resumX", &M::V5resume, "PutQuestion/Information", {1706}, Whole, Message,
          Family::Plain),
        G("V5CollectListX", &M::V5collectXX, "PersonalCollection/Information/", {1503, 1504}, Info,
          Whole, Family::WholeReply),
        P("V5DelCol", &M::V5delCollect, "PersonalCollection/Delete", {1602}, Whole, Message,
          Family::Plain),
        G("V5play", &M::V5zhibo, "LiveDetails/Information/", {1101}, Info, Whole,
          Family::WholeReply),
        P("V5fankui", &M::V5fan, "FeedBack/Information", {1901}, Whole, Message, Family::Plain),
        P("V5edit", &M::V5postEdit, "PersonalInformationModification/Edit", {}, Whole, Message,
          Family::Plain),
        G("getBanner", &M::V3getBanner, "Banner/Information", {7001}, Info, Message,
          Family::Logged),
        G("getJingxuan", &M::V3getIndex, "Choice/Information/", {1701, 1703}, Info, Whole,
          Family::WholeReply),
        G("getPre", &M::V3getPre, "CourseDetails/Information", {9001}, Info, Message,
          Family::Logged),
        P("postBao", &M::V3postEnroll, "Enroll/Up", {1106}, Whole, Message, Family::Plain),
        P("postCancle", &M::V3postDown, "Enroll/Down", {1111}, Whole, Message, Family::Plain),
        G("getQuestion", &M::V3getQuestionList, "QuestionList/Information", {1203, 1204}, Info,
          Message, Family::Logged),
        P("question", &M::V3postQuestion, "PutQuestion/Information", {1407}, Info, Message,
          Family::Logged),
        P("postADD", &M::V3postAddCollect, "Collection/Up", {1506}, Whole, Message, Family::Plain),
        P("postDel", &M::V3postDelCollect, "Collection/Down", {1509}, Whole, Message,
          Family::Plain),
        P("postZan", &M::V3postZan, "QuestionClickLike/Information", {4605}, Whole, Message,
          Family::Plain),
        P("postVuser", &M::V3postGuest, "ApplyGuest/Information", {4504}, Whole, Message,
          Family::Plain),
        P("center", &M::V3postCenter, "PersonalInformation/Information", {7001}, Info, Message,
          Family::Plain),
        P("Xfile", &M::V3xinxiFile, "PersonalInformationModification/Edit", {2603, 2606}, Info,
          Message, Family::Plain),
        G("collect", &M::V3getCollect, "PersonalCollection/Information", {2103, 2104}, Info,
          Message, Family::Logged),
        P("deleteCollect", &M::V3postCollect, "PersonalCollection/Delete", {2202}, Whole, Message,
          Family::Plain),
        G("Live", &M::V3LiveDetail, "LiveDetails/Information", {1801}, Info, Message,
          Family::Logged),
        G("Jiabing", &M::V3Jiaming, "Review/Information", {1601, 1603}, Info, Message,
          Family::Logged),
        G("JiaList", &M::V3JBList, "GuestReply/Information", {2703, 2704}, Info, Message,
          Family::Logged),
        G("ActiveList", &M::V3ActiveList, "Activity/Information", {4702}, Info, Message,
          Family::Logged),
        G("ActiveX", &M::V3ActiveX, "PersonalActivity/Information", {4803, 4804}, Info, Message,
          Family::Logged),
        G("ReMine", &M::V3recommonMine, "PersonalComments/ReturnMyself", {2403, 2404}, Info,
          Message, Family::Logged),
        G("reComment", &M::V3sendcomment, "PersonalComments/Myself", {2303, 2304}, Info, Message,
          Family::Logged),
        P("deleteRe", &M::V3postDelComment, "PersonalComments/Delete", {2501}, Whole, Message,
          Family::Plain),
        G("yuyue", &M::V3yuyue, "PersonalAppointment/Information", {2803, 2804}, Info, Message,
          Family::Logged),
        P("postQuestion", nullptr, "PutQuestion/Information", {1111}, Whole, Message,
          Family::Plain),
        P("Money", &M::getMoney, "GetWoDeQianBao/info", {4501}, Info, Message, Family::Quiet),
        P("TixianHistory", &M::getTixian, "WoolHistory/Withdraw", {3503, 3504}, Whole, Message,
          Family::Quiet),
        P("ShouruHistory", &M::getShouru, "WoolHistory/Payment", {3403, 3404}, Whole, Message,
          Family::Quiet),
        P("alipayList", &M::getZhifuList, "WoolAccountNumber/Information", {3603}, Whole,
          IsZhifumima, Family::Quiet),
        P("PhoneCode", &M::getPhoneCode, "Code/WidthCode", {7002}, Info, Message, Family::Quiet),
        P("ForCode", &M::forgetCode, "Code/ForgetWidthCode", {7002}, Info, Message, Family::Quiet),
        P("payPWD", &M::setPWD, "WoolPassword/Information", {3702}, Info, Message, Family::Quiet),
        P("TXphone", &M::yanzhengshouji, "WoolVerification/Telphone", {3902}, Info, Message,
          Family::Quiet),
        P("Mima", &M::yanzhengPwd, "WoolVerification/Password", {4103}, Info, Message,
          Family::Quiet),
        P("TXMoney", &M::tixianMoney, "WoolWidth/Information", {4303}, Info, Message,
          Family::Quiet),
        P("AlipayInfo", &M::bindAlipay, "WoolWidth/ZhifubaoBinding", {4402, 4403}, Info, Message,
          Family::Quiet),
        P("ForgetCode", &M::forgetAlipayCode, "WoolVerification/ForgetPassword", {4204}, Info,
          Message, Family::Quiet),
        P("yangMao", &M::V3postYang, "PersonalWool/Information", {3302}, Whole, Message,
          Family::Plain),
        P("Weixin", &M::V3Weixin, "WeiXin/CreateOrderid", {3201}, Whole, Message, Family::Plain),
        P("Alipay", &M::V3Alipay, "ZhiFuBao/CreateOrderid", {3101}, Info, Message, Family::Plain),
    };
    return all;
}

// Returns null for an unknown name. replies dereferences the result without a test, which holds
// because its names come from this same table.
const ClassCase *find(const QByteArray &name)
{
    for (const ClassCase &c : classes()) {
        if (name == c.name)
            return &c;
    }
    return nullptr;
}

// Compared with the server's query text character by character, so it holds nothing that would
// need percent encoding.
const QString getQuery = QStringLiteral("user_id=5&demand_id=8&page=2");
// The values are strings, which come back from JSON as strings when the server's decoded
// parameters are compared with this map.
const QVariantMap postParams {{"user_id", "5"}, {"demand_id", "8"}};

// Carries every field that a payload can select, each with a different value, so a class that
// hands over the wrong part fails the comparison.
QVariantMap fullReply(int code)
{
    return {{"code", code},
            {"message", "the message"},
            {"info", QVariantMap {{"k", "v"}}},
            {"result", QVariantMap {{"r", 1}}},
            {"is_zhifumima", "z"}};
}

// Gives what the caller should receive when the given payload is cut out of this reply. It works
// on the map itself, independently of the code under test.
QVariant expected(const QVariantMap &reply, Payload payload)
{
    switch (payload) {
    case Whole:
        return reply;
    case Info:
        return reply.value("info");
    case Result:
        return reply.value("result");
    case Message:
        return reply.value("message");
    case IsZhifumima:
        return reply.value("is_zhifumima");
    }
    return {};
}

// Sends one request the way the row describes and returns at once; the result arrives later
// through callBack. The null owner passed to the manager's methods ties the call to no object.
void makeCall(const ClassCase &c, const QDVCallBack &callBack)
{
    auto *m = QDVNetworkManager::share();
    // Z2loc takes a complete address as its argument, while the other GET methods take a query.
    // The base is read here, at call time, so it follows the last pointEverythingAt.
    if (c.get) {
        const QString arg
            = QByteArray(c.name) == "Z2loc" ? ServerAddress::base() + "z2loc/fetch" : getQuery;
        (m->*c.get)(arg, callBack, nullptr);
    } else if (c.post) {
        (m->*c.post)({{"data", QDV::jiami(QDV::dictionaryToJson(postParams))}}, callBack, nullptr);
    } else {
        // The one class that no call method makes.
        auto *request = requests::postQuestion::request();
        request->setPostValue("data", QDV::jiami(QDV::dictionaryToJson(postParams)));
        // The callback is attached before the request goes into the queue, so it is in place
        // whenever the queue starts or finishes the request.
        request->setTvData(callBack);
        m->networkQueue()->addOperation(request);
    }
}

// Sets all three addresses together, so that no class still reaches another server. The chat
// address gets a path of its own, which is why GetUnionid is expected at "chat/sns/userinfo".
void pointEverythingAt(const QString &base)
{
    qputenv("VELMORA_SERVER", base.toUtf8());
    qputenv("VELMORA_CHAT_API", (base + "chat/").toUtf8());
    qputenv("VELMORA_UPLOAD_TEST", base.toUtf8());
}

} // namespace

// Every request class against the loopback server: its address, each success code, a
// failing code, an HTML page, a reply that is not JSON and a transport failure, with what
// the caller receives and whether the error log gets a record.
class TestRequestClasses : public QObject
{
    Q_OBJECT
    LoopbackServer *server = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // Guards the table against a lost or doubled row. Of the 62 entries 19 have a GET method;
        // the other 43 are the POST methods and postQuestion.
        QCOMPARE(classes().size(), 62);
        int gets = 0;
        for (const auto &c : classes())
            gets += c.get ? 1 : 0;
        QCOMPARE(gets, 19);
    }
    void init()
    {
        server = new LoopbackServer(this);
        testsupport::useFreshHome(server->baseUrl());
        // Comes after the server has started, because its base address is needed, and replaces the
        // closed address that a transport row may have left behind.
        pointEverythingAt(server->baseUrl());
    }
    void cleanup()
    {
        delete server;
        server = nullptr;
        // VELMORA_SERVER stays set here; init writes it again before the next test.
        qunsetenv("VELMORA_CHAT_API");
        qunsetenv("VELMORA_UPLOAD_TEST");
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("code");
        // A class gets one row for each success code and four more. Sanfang, with 3002 and 3003,
        // has six rows; V5edit, with no codes, has five, since "any code" takes the place of the
        // success rows.
        for (const ClassCase &c : classes()) {
            for (int code : c.codes)
                QTest::addRow("%s/success %d", c.name, code)
                    << QByteArray(c.name) << "success" << code;
            if (c.codes.isEmpty())
                QTest::addRow("%s/any code", c.name) << QByteArray(c.name) << "success" << 1;
            // Code 1 is in no class's list, so it fails wherever codes are tested. For a class
            // with an empty list it is still a success, and replies allows for that.
            QTest::addRow("%s/failing code", c.name) << QByteArray(c.name) << "failing" << 1;
            QTest::addRow("%s/html page", c.name) << QByteArray(c.name) << "html" << 0;
            QTest::addRow("%s/not json", c.name) << QByteArray(c.name) << "notjson" << 0;
            QTest::addRow("%s/transport failure", c.name) << QByteArray(c.name) << "transport" << 0;
        }
    }
    void replies()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, outcome);
        QFETCH(int, code);
        const ClassCase &c = *find(name);
        const bool quiet = c.family == Family::Quiet;
        // True for the families that also log a reply whose code means failure, besides the
        // failures that all but the quiet classes log.
        const bool logsCodes = c.family == Family::Logged || c.family == Family::WholeReply;

        const QString page = QStringLiteral("<html><body><div>服务器错误</div></body></html>");
        // The reply must be set before makeCall. The transport case sets none and moves the
        // addresses to the closed port instead, so the test server must see no request.
        if (outcome == "success" || outcome == "failing")
            server->setDefaultReply(LoopbackServer::json(fullReply(code)));
        else if (outcome == "html")
            server->setDefaultReply(LoopbackServer::html(page, 500));
        else if (outcome == "notjson")
            server->setDefaultReply(LoopbackServer::raw("it is not json", "text/plain"));
        else
            pointEverythingAt(closedServer);

        // The log is judged by its growth, so records from before the call do not matter.
        const int before = logRecords();
        auto result = std::make_shared<Outcome>();
        makeCall(c, recorder(result));
        QTRY_COMPARE(result->calls, 1);
        QTRY_COMPARE(QDVNetworkManager::share()->networkQueue()->requestsCount(), 0);
        // Checked again once the queue is empty: a second report of the same request would have
        // come by then and would make this 2.
        QCOMPARE(result->calls, 1);
        QVERIFY(result->onGuiThread);

        // Returns early, as no request reached the server and there is no address or method to
        // compare.
        if (outcome == "transport") {
            QCOMPARE(server->count(), 0);
            QVERIFY(!result->success);
            QCOMPARE(result->result.toString(), ReplyRule::timeoutText());
            QCOMPARE(logRecords(), before + (quiet ? 0 : 1));
            if (!quiet)
                QCOMPARE(lastLogRecord(), ReplyRule::timeoutText());
            return;
        }

        // The address and method the server saw.
        QCOMPARE(server->count(), 1);
        const wire::WireRequest r = server->last();
        QCOMPARE(r.path, QString::fromLatin1(c.path));
        // postQuestion has a null get and so is rightly expected as a POST.
        QCOMPARE(r.method, QByteArray(c.get ? "GET" : "POST"));
        // These three are left out of the query comparison. Z2loc, for one, was given an address
        // and never received getQuery.
        const bool carriesQuery
            = c.get && name != "getBanner" && name != "GetUnionid" && name != "Z2loc";
        if (carriesQuery)
            QCOMPARE(r.query, getQuery);
        if (c.post && name != "photofile")
            QCOMPARE(r.params, postParams);

        if (outcome == "success") {
            QVERIFY(result->success);
            QCOMPARE(result->result, expected(fullReply(code), c.success));
            QCOMPARE(logRecords(), before);
        } else if (outcome == "failing") {
            // For a class without codes the row named "failing" is a plain success: code 1 is as
            // good as any other, and nothing is logged.
            if (c.codes.isEmpty()) {
                QVERIFY(result->success);
                QCOMPARE(result->result, expected(fullReply(code), c.success));
                QCOMPARE(logRecords(), before);
            } else {
                QVERIFY(!result->success);
                // The whole-reply family hands over the complete parsed map on a failing code; the
                // other families hand over the part named in the row, mostly the message.
                const Payload payload = c.family == Family::WholeReply ? Whole : c.failure;
                QCOMPARE(result->result, expected(fullReply(code), payload));
                QCOMPARE(logRecords(), before + (logsCodes ? 1 : 0));
                // The quotes show that the record holds the reply as JSON text and not the bare
                // message. The rest of the record is left open.
                if (logsCodes)
                    QVERIFY(lastLogRecord().contains("\"the message\""));
            }
        } else if (outcome == "html") {
            QVERIFY(!result->success);
            // Quiet classes replace the page with a fixed text and log nothing. The others pass
            // the page on unchanged, and the same text becomes the log record.
            QCOMPARE(result->result.toString(), quiet ? ReplyRule::divText() : page);
            QCOMPARE(logRecords(), before + (quiet ? 0 : 1));
            if (!quiet)
                QCOMPARE(lastLogRecord(), page);
        } else if (outcome == "notjson") {
            // Counts as code 0: a failure with nothing, or a success for the classes that make
            // no code test.
            QCOMPARE(result->success, c.codes.isEmpty());
            // Nothing could be parsed, so there is no part to hand over, not even for the classes
            // that report success here.
            QVERIFY(!result->result.isValid());
            // Plain classes log an HTML page but not this reply, which counts as a failing code.
            // The classes without codes are all Plain, so their success leaves no record either.
            QCOMPARE(logRecords(), before + (logsCodes ? 1 : 0));
        }
    }

    void codeIsReadLikeTheServersClients_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("success");
        QTest::newRow("number") << QByteArray("{\"code\":2202}") << true;
        QTest::newRow("text") << QByteArray("{\"code\":\"2202\"}") << true;
        // Leading spaces and a plus sign are skipped and reading stops at the first letter, which
        // leaves 2202.
        QTest::newRow("text with space, sign and tail")
            << QByteArray("{\"code\":\"  +2202abc\"}") << true;
        // 2202.9 is cut to 2202. Rounding would give 2203, which is not a success code.
        QTest::newRow("fraction dropped") << QByteArray("{\"code\":2202.9}") << true;
        QTest::newRow("other number") << QByteArray("{\"code\":2203}") << false;
        // Digits count only from the start of the text: the x comes first, so no number is read.
        QTest::newRow("text without digits") << QByteArray("{\"code\":\"x2202\"}") << false;
        QTest::newRow("boolean") << QByteArray("{\"code\":true}") << false;
        QTest::newRow("null") << QByteArray("{\"code\":null}") << false;
        QTest::newRow("missing") << QByteArray("{\"message\":\"m\"}") << false;
        QTest::newRow("array at the top") << QByteArray("[{\"code\":2202}]") << false;
        // 4294969498 is 4294967296 + 2202, so keeping just the low 32 bits would turn it into the
        // success code. The row makes sure that it does not.
        QTest::newRow("beyond 32 bits") << QByteArray("{\"code\":4294969498}") << false;
        QTest::newRow("huge text") << QByteArray("{\"code\":\"99999999999999999999999\"}") << false;
    }
    void codeIsReadLikeTheServersClients()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, success);
        server->setDefaultReply(LoopbackServer::raw(reply, "application/json"));
        auto result = std::make_shared<Outcome>();
        // putToken suits this test because 2202 is its one success code: success then depends on
        // nothing but the number read.
        QDVNetworkManager::share()->putToken({{"data", "x"}}, recorder(result));
        QTRY_COMPARE(result->calls, 1);
        QCOMPARE(result->success, success);
    }

    // Every reply is written whole to the console at the default level, also the ones the
    // request class then takes as failures.
    void everyReplyGoesToTheConsole_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("success") << QByteArray("{\"code\":9003,\"info\":[]}") << 200;
        QTest::newRow("failing code") << QByteArray("{\"code\":9001,\"message\":\"m\"}") << 200;
        QTest::newRow("error page") << QByteArray("<html><div>坏了</div></html>") << 500;
    }
    void everyReplyGoesToTheConsole()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // The type is text/html in all rows, also for the JSON bodies, so the console line is
        // shown not to depend on it.
        server->setDefaultReply(LoopbackServer::raw(body, "text/html; charset=utf-8", status));
        // Announced before the call. The test fails if this exact line, prefix and complete body,
        // never appears, so a shortened or reformatted body is caught.
        QTest::ignoreMessage(QtInfoMsg, QByteArray("RequestDone: " + body).constData());
        auto result = std::make_shared<Outcome>();
        QDVNetworkManager::share()->V5Index(getQuery, recorder(result));
        QTRY_COMPARE(result->calls, 1);
    }

    void markupInsideJsonIsNoPage_data()
    {
        // A user's text may hold markup; only a reply that is not JSON is an error page.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("success");
        // V5Index accepts 9002 and 9003, so this row succeeds by its code and the next one, with
        // 9001, fails by its code. The markup must change neither.
        QTest::newRow("success with markup in info")
            << QByteArray("{\"code\":9003,\"info\":[{\"content\":\"<div>hi</div>\"}]}") << true;
        QTest::newRow("failing code with markup in message")
            << QByteArray("{\"code\":9001,\"info\":[],\"message\":\"<div>x</div>\"}") << false;
    }
    void markupInsideJsonIsNoPage()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, success);
        server->setDefaultReply(LoopbackServer::raw(reply, "application/json"));
        const int before = logRecords();
        auto result = std::make_shared<Outcome>();
        QDVNetworkManager::share()->V5Index(getQuery, recorder(result));
        QTRY_COMPARE(result->calls, 1);
        QCOMPARE(result->success, success);
        // Parsed from the same text as the reply, so the checks below compare values and do not
        // depend on spacing or key order.
        const QVariant parsed = QDV::QDVJSONValue(QString::fromUtf8(reply));
        if (success) {
            QCOMPARE(result->result, parsed.toMap().value("info"));
            QCOMPARE(logRecords(), before);
        } else {
            // A failing code of the whole-reply family: the parsed reply, logged once.
            QCOMPARE(result->result, parsed);
            QCOMPARE(logRecords(), before + 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestRequestClasses)
#include "tst_requestclasses.moc"
