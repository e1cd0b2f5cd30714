/*
 * Runs a fixed table of server calls as one data-driven Qt Test function and judges each reply by
 * success, codes, keys and the row's own check. A row's call sends the request and returns the
 * reply; everyCall unpacks that reply by the row's shape and hands it on to the check. One Road
 * object passes by reference through these steps and holds the demo server, the user id and the
 * ids that checks pick out of replies. Later rows build their requests from those ids and from
 * what the server has stored, so the order of the table is part of the test.
 */
#include "DemoHome.h"
#include "ManagerCall.h"

#include "common/QDV.h"
#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/Paths.h"

#include <QFile>
#include <QImage>
#include <QtTest>
#include <functional>
#include <memory>

// Every server call of the tab-bar set, sent through the application's own network manager to
// the demo server: each must come back with its success code and with the keys that the screen
// making it reads. The rows run in order against one server and one user, as a user would make
// them: a row may need what an earlier one stored (a collection, a booking, a bound account).

namespace callroad {

using M = QDVNetworkManager;
using PostCall = void (M::*)(const QVariantMap &, QDVCallBack, QObject *);
using GetCall = void (M::*)(const QString &, QDVCallBack, QObject *);

using Reply = testsupport::ManagerReply;
using testsupport::getCall;
using testsupport::postCall;
using testsupport::sendCall;

// What the completion is handed on success.
enum class Shape {
    // In this shape and in Rows the result is the `info` value itself, so `codes` and `topKeys`
    // play no part.
    Info, // the reply's `info` object
    // When the row names keys, the list must hold at least one entry, and each entry must have all
    // of them.
    Rows, // the reply's `info` list
    // The `info` inside may be an object or a list; everyCall looks at its actual type before
    // reading the keys.
    Whole, // the whole reply
};

// Row's function signatures need only the name of Road, so this declaration lets Row be defined
// before it.
struct Road;

// An aggregate that the table fills by position. A field inserted in the middle would shift the
// values after it in each row, while the last two may be left out because they have defaults.
struct Row
{
    // Joined to the owner as the test's tag, for example "tab-bar home: banners". A plain pointer
    // is enough because the table passes string literals, which live as long as the program.
    const char *name;
    // Whose screens make the call.
    const char *owner;
    // Runs when the test reaches the row, not when the table is built, so it sees the ids that
    // earlier rows put into Road.
    std::function<Reply(Road &)> call;
    // Decides how everyCall unpacks the result and what the check is handed: the whole reply for
    // Whole, the `info` value otherwise.
    Shape shape;
    // Success codes the whole reply may carry (checked where the whole reply is handed on).
    QList<int> codes;
    // Keys of the `info` object, or of every row of the `info` list.
    QStringList keys;
    // Keys beside `code`, `message` and `info` of a whole reply.
    QStringList topKeys = {};
    // What else the screen relies on; empty when nothing.
    std::function<void(Road &, const QVariant &)> check = {};
};

// Gives an empty map when the reply is no map or its `info` is no object, so a value looked up in
// it reads as empty text and fails the comparison that uses it.
QVariantMap infoOf(const QVariant &whole)
{
    return whole.toMap().value("info").toMap();
}

QVariantList rowsOf(const QVariant &whole)
{
    return whole.toMap().value("info").toList();
}

// Returns the absent keys joined for the failure message, so an empty string means that all are
// there. With keys "id" and "title" and a map holding only "id" it returns "title".
QString missing(const QVariantMap &map, const QStringList &keys)
{
    QStringList absent;
    for (const QString &key : keys) {
        // Only presence counts: a key with an empty or null value passes. Rows that need a real
        // value test it in their own check.
        if (!map.contains(key))
            absent << key;
    }
    return absent.join(", ");
}

// Writes the bytes under the documents folder and returns the full path, or an empty string if the
// file can't be opened or the write falls short.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = platform::Paths::documents() + '/' + name;
    QFile file(path);
    // The write is tried only after a successful open. WriteOnly empties an existing file, so a
    // clip left by an earlier run is replaced, not extended.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    // The file object closes as it goes out of scope here, which flushes its buffer before the
    // caller hands the path on.
    return path;
}

// Saves a small one-colour picture and returns its path, or an empty string if saving fails.
QString writeJpeg(const QString &name)
{
    QImage image(48, 48, QImage::Format_RGB32);
    // A QImage made from a size starts with undefined pixels, so it has to be filled before it is
    // saved.
    image.fill(QColor("#f25771"));
    const QString path = platform::Paths::documents() + '/' + name;
    // The format is named outright, so the file holds JPEG data whatever its extension; the head
    // picture row passes a name ending in .png.
    return image.save(path, "JPEG") ? path : QString();
}

// An MP3 frame header followed by silence: what the demo server takes for a recorded question.
QByteArray mp3Bytes()
{
    // The length is given so that exactly these four bytes are taken, without looking for a
    // terminator.
    QByteArray bytes("\xFF\xFB\x90\x64", 4);
    // 4 header bytes and 413 zeros make a block of 417 bytes.
    bytes.append(413, '\0');
    // Eight blocks give 3336 bytes, with the header recurring every 417 bytes.
    return bytes.repeated(8);
}

// The user, the demo server and what earlier rows left for later ones.
struct Road
{
    // Held by pointer so that the server can start in initTestCase and stop in cleanupTestCase,
    // not with the test object itself.
    std::unique_ptr<testsupport::DemoHome> demo;
    // The id of the created user as decimal text, set in initTestCase before any row runs. q() and
    // u() put it into requests.
    QString user;
    // One number for the whole run: the user is created with it, the wallet rows ask for codes to
    // it, and lastCode looks the codes up by it.
    QString phone = QStringLiteral("13700000027");
    // Empty until the "live details" check fills it; the later live tab rows put it into their
    // requests as demand_id.
    QString liveShow;
    // Filled together with liveShow; the voice question is addressed to this user and the tip
    // orders name it as guest_id.
    QString host;
    // Set by "comments sent" and used by "delete comments", first to choose the comment and then
    // to make sure that it is gone.
    QString sentComment;

    // Builds a query that begins with the user id. The rest must bring its own leading '&': for
    // user 7, q("&page=1") gives "user_id=7&page=1".
    QString q(const QString &rest = {}) const
    {
        // The id is filled in before the rest is appended, so a percent sign in the rest is never
        // read as a placeholder.
        return QStringLiteral("user_id=%1").arg(user) + rest;
    }
    // The same for posted fields: returns a copy of the given map with the user id added.
    QVariantMap u(const QVariantMap &more = {}) const
    {
        QVariantMap map = more;
        // Inserted last, so the test user's id replaces any user_id already in the given map.
        map.insert("user_id", user);
        return map;
    }
};

// Builds the rows afresh at each call. The lambdas capture nothing and all changing state is in
// Road, so two calls give equal tables in the same order, which everyCall needs to find a row by
// its index.
QList<Row> table()
{
    // Shared by the question lists and the mine tab's comment lists, which are all read as the
    // same kind of row.
    const QStringList comment {"id",       "userid",  "headportrait",  "nickname",
                               "type",     "content", "voice",         "voice_time",
                               "difftime", "is_v",    "is_click_like", "click_like_num",
                               "demand_id"};
    // Added to the comment keys for "question targets" only, where the rows must also say what
    // they reply to.
    const QStringList target {"return_id", "return_user_id", "nickname"};
    const QStringList activity {"id",
                                "image",
                                "title",
                                "cost",
                                "activity_start_time",
                                "book_start_time",
                                "book_end_time",
                                "address",
                                "narrow_num",
                                "activity_user_info",
                                "highlight_describe",
                                "experience_description",
                                "describe_image",
                                "is_activity"};
    // Keys inside `info` of a chat platform order. The order id is not among them: that reply
    // carries it beside `info`, so those rows ask for it in topKeys.
    const QStringList chatPay {"appid", "partnerid", "prepayid", "noncestr", "timestamp", "sign"};
    // For the payment platform the order id is inside `info`, along with the amount and the
    // description.
    const QStringList platformPay {"order_id", "describe", "rmb"};
    // topKeys proves only that order_id is present; this also rejects an empty one. It is handed
    // the whole reply, since order_id sits at the top level.
    auto orderCheck = [](Road &, const QVariant &whole) {
        QVERIFY(!whole.toMap().value("order_id").toString().isEmpty());
    };

    QList<Row> rows;
    // The tab-bar home: banners, picks and the reservations list.
    rows.append(Row {"banners",
                     "tab-bar home",
                     [](Road &) { return getCall(&M::V3getBanner, QString()); },
                     Shape::Rows,
                     {},
                     {"image", "demand_id"}});
    // Sends no user id, like the banners row, so these two lists are fetched without saying who
    // asks.
    rows.append(Row {"picks",
                     "tab-bar home",
                     [](Road &) { return getCall(&M::V3getIndex, "page=1"); },
                     Shape::Rows,
                     {},
                     {"image", "title", "label", "type", "style_id", "href"}});
    rows.append(Row {"reservations",
                     "tab-bar home",
                     [](Road &r) { return getCall(&M::V3yuyue, r.q("&page=1")); },
                     Shape::Rows,
                     {},
                     {"image", "start_time", "title", "demand_id"}});
    // The course page: details, enrolment and its questions.
    rows.append(Row {"course",
                     "course",
                     [](Road &r) { return getCall(&M::V3getPre, r.q("&demand_id=4")); },
                     Shape::Info,
                     {},
                     {"user_id", "image", "start_time", "title", "nickname", "label",
                      "headportrait", "brief", "is_enroll"}});
    // Success and code 1106 say that the enrolment was accepted; the check then reads the course
    // again to see that it was stored.
    rows.append(Row {"enrolment",
                     "course",
                     [](Road &r) {
                         return postCall(&M::V3postEnroll, r.u({{"demand_id", "4"}}));
                     },
                     Shape::Whole,
                     {1106},
                     {},
                     {},
                     [](Road &r, const QVariant &) {
                         // Uses the same query as the course row. If this second call failed, the
                         // value would read as empty text and the comparison would fail too.
                         const Reply course = getCall(&M::V3getPre, r.q("&demand_id=4"));
                         QCOMPARE(course.result.toMap().value("is_enroll").toString(),
                                  QString("1"));
                     }});
    // Must follow the enrolment: it withdraws the user from the same demand_id 4 and is judged by
    // its code alone.
    rows.append(Row {"enrolment withdrawn",
                     "course",
                     [](Road &r) {
                         return postCall(&M::V3postDown, r.u({{"demand_id", "4"}}));
                     },
                     Shape::Whole,
                     {1111},
                     {}});
    rows.append(Row {"question",
                     "course",
                     [](Road &r) {
                         // A text question: type 1 with content and an empty voice_time. The voice
                         // question further down sends type 2 with a clip and no content.
                         return postCall(&M::V3postQuestion,
                                         r.u({{"demand_id", "4"},
                                              {"type", "1"},
                                              {"content", QStringLiteral("几点开始？")},
                                              {"return_id", "0"},
                                              {"return_user_id", "9000"},
                                              {"voice_time", ""}}));
                     },
                     Shape::Info,
                     {},
                     {}});
    // Reads the programme that the question was just posted to. An empty first page would fail,
    // because the row names keys.
    rows.append(
        Row {"questions",
             "course",
             [](Road &r) { return getCall(&M::V3getQuestionList, r.q("&demand_id=4&page=1")); },
             Shape::Rows,
             {},
             comment});
    // Activities: the activity record and the featured-host application.
    rows.append(Row {"activity record",
                     "activities",
                     [](Road &r) { return getCall(&M::V3ActiveList, r.q("&activity_id=1")); },
                     Shape::Info,
                     {},
                     activity,
                     {},
                     [](Road &, const QVariant &info) {
                         // The key list covers only the top level of the record, so the people
                         // nested in it are looked at here.
                         const QVariantList people
                             = info.toMap().value("activity_user_info").toList();
                         // Has to come before first(), which must not be called on an empty list.
                         QVERIFY(!people.isEmpty());
                         QVERIFY(people.first().toMap().contains("headportrait"));
                     }});
    rows.append(Row {"host application",
                     "activities",
                     [](Road &r) {
                         // Has to run before the profile and balance rows, since both expect is_v
                         // to be 1.
                         return postCall(&M::V3postGuest,
                                         r.u({{"telphone", r.phone},
                                              {"weixin", "wx-27"},
                                              {"career_info", QStringLiteral("厨师")},
                                              {"skilful_info", QStringLiteral("家常菜")},
                                              {"information", QStringLiteral("十年掌勺")}}));
                     },
                     Shape::Whole,
                     {4504},
                     {}});
    // The live tab: the show, its past episodes, guest replies, questions and their reply
    // targets, voice questions and tips.
    rows.append(Row {"live details",
                     "live tab",
                     [](Road &r) { return getCall(&M::V3LiveDetail, r.q("&demand_id=")); },
                     Shape::Info,
                     {},
                     {"id", "user_id", "wool_info", "title", "image", "video", "headportrait",
                      "nickname", "label", "brief"},
                     {},
                     [](Road &r, const QVariant &info) {
                         // The request leaves demand_id empty, so the show's id is learned from
                         // the reply. It is stored for the episodes, replies, questions and tips
                         // that follow.
                         r.liveShow = info.toMap().value("id").toString();
                         r.host = info.toMap().value("user_id").toString();
                         // Reports an empty id in the row where it arises, and not only through
                         // the later rows that would send it.
                         QVERIFY(!r.liveShow.isEmpty());
                         QVERIFY(!r.host.isEmpty());
                     }});
    // The id is appended when the row runs: for user 7 and show 12 the query is
    // "user_id=7&page=1&demand_id=12".
    rows.append(
        Row {"past episodes",
             "live tab",
             [](Road &r) { return getCall(&M::V3Jiaming, r.q("&page=1&demand_id=") + r.liveShow); },
             Shape::Rows,
             {},
             {"id", "image", "headportrait", "title"}});
    rows.append(
        Row {"guest replies",
             "live tab",
             [](Road &r) { return getCall(&M::V3JBList, "page=1&demand_id=" + r.liveShow); },
             Shape::Rows,
             {},
             {"headportrait", "type", "content", "voice", "voice_time"}});
    // Asks for the same list as the course's questions, but for the current show and with the
    // reply target keys as well.
    rows.append(Row {"question targets",
                     "live tab",
                     [](Road &r) {
                         return getCall(&M::V3getQuestionList,
                                        r.q("&demand_id=" + r.liveShow + "&page=1"));
                     },
                     Shape::Rows,
                     {},
                     comment + target,
                     {},
                     [](Road &, const QVariant &rows) {
                         // The key test lets an empty return_id pass, so each row's value is
                         // tested here.
                         for (const QVariant &row : rows.toList())
                             QVERIFY(!row.toMap().value("return_id").toString().isEmpty());
                     }});
    rows.append(Row {"voice question",
                     "live tab",
                     [](Road &r) {
                         // The clip is written just before the call, and its path goes in the
                         // separate last argument, apart from the ordinary fields.
                         const QString mp3 = writeFile("amrFileluyin.mp3", mp3Bytes());
                         return postCall(&M::V3postQuestion,
                                         r.u({{"demand_id", r.liveShow},
                                              {"type", "2"},
                                              {"return_id", "0"},
                                              {"return_user_id", r.host},
                                              {"voice_time", "5"}}),
                                         {{"voice", mp3}});
                     },
                     Shape::Info,
                     {},
                     {},
                     {},
                     [](Road &r, const QVariant &) {
                         // The question is listed as a voice row that plays the clip.
                         QVariantList rows;
                         // Collects pages until one comes back empty. The limit of 19 pages ends
                         // the loop even if the server never returns an empty page.
                         for (int page = 1; page < 20; ++page) {
                             const Reply more
                                 = getCall(&M::V3getQuestionList,
                                           r.q("&demand_id=" + r.liveShow
                                               + QStringLiteral("&page=%1").arg(page)));
                             // A failed page must not be taken for the end of the list, so success
                             // is tested before emptiness.
                             QVERIFY(more.success);
                             if (more.result.toList().isEmpty())
                                 break;
                             rows += more.result.toList();
                         }
                         // Stays empty if the user has no row in the list, and then the type
                         // comparison below fails.
                         QVariantMap mine;
                         // std::as_const keeps the loop from detaching the shared list, which
                         // would copy it for nothing.
                         for (const QVariant &row : std::as_const(rows)) {
                             // No break: if several rows are the user's, the last one in list
                             // order is kept.
                             if (row.toMap().value("userid").toString() == r.user)
                                 mine = row.toMap();
                         }
                         QCOMPARE(mine.value("type").toString(), QString("2"));
                         // The clip must come back as a web address that can be played, not as the
                         // local path that was sent.
                         QVERIFY(mine.value("voice").toString().startsWith("http://"));
                         QCOMPARE(mine.value("voice_time").toString(), QString("5"));
                     }});
    rows.append(Row {"tip order (chat platform)",
                     "live tab",
                     [](Road &r) {
                         // The amount is in hundredths of a yuan: 30 yuan in the description is
                         // sent as 3000. A tip has type_style "wool" and names the guest and the
                         // show, while the activity and phone fields stay empty.
                         return postCall(&M::V3Weixin,
                                         r.u({{"describe", QStringLiteral("微信支付30元")},
                                              {"rmb", "3000"},
                                              {"guest_id", r.host},
                                              {"demand_id", r.liveShow},
                                              {"type", "2"},
                                              {"type_style", "wool"},
                                              {"activity_id", ""},
                                              {"telphone", ""}}));
                     },
                     Shape::Whole,
                     {3201},
                     chatPay,
                     {"order_id"},
                     orderCheck});
    rows.append(Row {"tip order (payment platform)",
                     "live tab",
                     [](Road &r) {
                         // Here the amount is in whole yuan, so 1 yuan is sent as 1. This
                         // platform's orders carry type 1, those of the chat platform type 2.
                         return postCall(&M::V3Alipay,
                                         r.u({{"describe", QStringLiteral("支付宝支付1元")},
                                              {"rmb", "1"},
                                              {"guest_id", r.host},
                                              {"demand_id", r.liveShow},
                                              {"type", "1"},
                                              {"type_style", "wool"},
                                              {"activity_id", ""},
                                              {"telphone", ""}}));
                     },
                     Shape::Info,
                     {},
                     platformPay});
    // The detail screen: the programme, its collection and likes of its questions.
    rows.append(
        Row {"collect programme",
             "detail screen",
             [](Road &r) {
                 // style_id 4 is the programme that the next row opens as demand_id=4, where the
                 // collection must show.
                 return postCall(&M::V3postAddCollect, r.u({{"style_id", "4"}, {"type", "1"}}));
             },
             Shape::Whole,
             {1506},
             {}});
    // Depends on the row before: is_collection is 1 only while the programme is collected.
    rows.append(Row {"programme details",
                     "detail screen",
                     [](Road &r) { return getCall(&M::V3LiveDetail, r.q("&demand_id=4")); },
                     Shape::Info,
                     {},
                     {"user_id", "collection_num", "comment_num", "is_collection", "image", "title",
                      "nickname", "brief"},
                     {},
                     [](Road &, const QVariant &info) {
                         QCOMPARE(info.toMap().value("is_collection").toString(), QString("1"));
                     }});
    rows.append(
        Row {"uncollect programme",
             "detail screen",
             [](Road &r) {
                 // Undoes the collection, so the later collection rows start without programme 4
                 // and can expect an empty list after deleting 5 alone.
                 return postCall(&M::V3postDelCollect, r.u({{"style_id", "4"}, {"type", "1"}}));
             },
             Shape::Whole,
             {1509},
             {},
             {},
             [](Road &r, const QVariant &) {
                 // The details are read again because the reply's code does not show whether the
                 // stored flag has changed.
                 const Reply details = getCall(&M::V3LiveDetail, r.q("&demand_id=4"));
                 QCOMPARE(details.result.toMap().value("is_collection").toString(), QString("0"));
             }});
    rows.append(Row {"like a question",
                     "detail screen",
                     [](Road &r) {
                         // A fixed id, not one taken from an earlier reply, so the row relies on
                         // the demo server's own data.
                         return postCall(&M::V3postZan, r.u({{"comment_id", "401"}}));
                     },
                     Shape::Whole,
                     {4605},
                     {}});
    // Orders of an activity booking.
    rows.append(Row {"activity order (chat platform)",
                     "payments",
                     [](Road &r) {
                         // 58 yuan is sent as 5800, as with the tip. A booking turns the fields
                         // round: activity and phone are filled, guest and show are empty.
                         return postCall(&M::V3Weixin,
                                         r.u({{"describe", QStringLiteral("微信支付58元")},
                                              {"rmb", "5800"},
                                              {"guest_id", ""},
                                              {"demand_id", ""},
                                              {"type", "2"},
                                              {"type_style", "activity"},
                                              {"activity_id", "1"},
                                              {"telphone", r.phone}}));
                     },
                     Shape::Whole,
                     {3201},
                     chatPay,
                     {"order_id"},
                     orderCheck});
    rows.append(Row {"activity order (payment platform)",
                     "payments",
                     [](Road &r) {
                         // The same 58 yuan is sent as 58 here, because this platform's rows give
                         // the amount in whole yuan.
                         return postCall(&M::V3Alipay,
                                         r.u({{"describe", QStringLiteral("支付宝支付58元")},
                                              {"rmb", "58"},
                                              {"guest_id", ""},
                                              {"demand_id", ""},
                                              {"type", "1"},
                                              {"type_style", "activity"},
                                              {"activity_id", "1"},
                                              {"telphone", r.phone}}));
                     },
                     Shape::Info,
                     {},
                     platformPay,
                     {},
                     [](Road &r, const QVariant &info) {
                         // The activity is booked once the order is paid: the payment
                         // platform's notification settles it (the order road sends it).
                         const std::optional<qint64> order
                             = demo::DemoServer::orderOf(info.toMap().value("order_id").toString());
                         // orderOf returns an optional; it must hold a value before it is
                         // dereferenced in the next line.
                         QVERIFY(order);
                         // Settles the order directly in the server's store, without a request.
                         // "My activities" further down needs the booking that this makes.
                         QVERIFY(r.demo->server().store().settleOrder(*order));
                     }});
    // The mine tab's lists and their deletions.
    rows.append(Row {"my collections",
                     "comment rows",
                     [](Road &r) {
                         // Two calls in one row: something has to be collected first, since
                         // programme 4 was taken out again above.
                         const Reply add = postCall(&M::V3postAddCollect,
                                                    r.u({{"style_id", "5"}, {"type", "1"}}));
                         // Handing back the failed reply makes everyCall report the cause, not
                         // just an empty list from the second call.
                         if (!add.success)
                             return add;
                         return getCall(&M::V3getCollect, r.q("&page=1"));
                     },
                     Shape::Rows,
                     {},
                     {"style_id", "image", "title", "label"}});
    rows.append(Row {"delete collections",
                     "comment rows",
                     [](Road &r) {
                         // The id sent is the 5 that the row before collected as style_id.
                         return postCall(&M::V3postCollect, r.u({{"collection_id", "5"}}));
                     },
                     Shape::Whole,
                     {2202},
                     {},
                     {},
                     [](Road &r, const QVariant &) {
                         const Reply left = getCall(&M::V3getCollect, r.q("&page=1"));
                         // A failed reply could also convert to an empty list, so success is
                         // tested first; otherwise the next line would pass for the wrong reason.
                         QVERIFY(left.success);
                         QVERIFY(left.result.toList().isEmpty());
                     }});
    rows.append(Row {"comments received",
                     "comment rows",
                     [](Road &r) { return getCall(&M::V3recommonMine, r.q("&page=1")); },
                     Shape::Rows,
                     {},
                     comment});
    rows.append(Row {"comments sent",
                     "comment rows",
                     [](Road &r) { return getCall(&M::V3sendcomment, r.q("&page=1")); },
                     Shape::Rows,
                     {},
                     comment,
                     {},
                     [](Road &r, const QVariant &rows) {
                         // first() has an element here: the row names keys, so everyCall has
                         // already failed on an empty list before it runs the check.
                         r.sentComment = rows.toList().first().toMap().value("id").toString();
                     }});
    rows.append(
        Row {"delete comments",
             "comment rows",
             [](Road &r) {
                 // The id is read when the row runs, after "comments sent" has stored it.
                 return postCall(&M::V3postDelComment, r.u({{"comment_id", r.sentComment}}));
             },
             Shape::Whole,
             {2501},
             {},
             {},
             [](Road &r, const QVariant &) {
                 const Reply left = getCall(&M::V3sendcomment, r.q("&page=1"));
                 // Other comments of the user may remain, so the list need not be empty; only the
                 // deleted id must not appear.
                 for (const QVariant &row : left.result.toList())
                     QVERIFY(row.toMap().value("id").toString() != r.sentComment);
             }});
    // Needs the activity order settled above, as a list without bookings would fail the key test.
    rows.append(Row {"my activities",
                     "comment rows",
                     [](Road &r) { return getCall(&M::V3ActiveX, r.q("&page=1")); },
                     Shape::Rows,
                     {},
                     {"id", "image", "title"}});
    // The mine tab's profile and upload.
    rows.append(Row {"profile",
                     "mine tab",
                     [](Road &r) {
                         // current_id and user_id are both the test user, so this opens the user's
                         // own profile.
                         return postCall(&M::V3postCenter, r.u({{"current_id", r.user}}));
                     },
                     Shape::Info,
                     {},
                     {"headportrait", "nickname", "is_v"},
                     {},
                     [](Road &, const QVariant &info) {
                         // The host application above made the user a featured host.
                         QCOMPARE(info.toMap().value("is_v").toString(), QString("1"));
                     }});
    rows.append(Row {"nickname",
                     "mine tab",
                     [](Road &r) {
                         // Both profile changes use this one call, and `type` says which is meant.
                         // The file field is sent with an empty path here because only the name
                         // changes; the next row's check reads the name back.
                         return postCall(
                             &M::V3xinxiFile,
                             r.u({{"type", "nickname"}, {"nickname", QStringLiteral("掌勺人")}}),
                             {{"file", QString()}});
                     },
                     Shape::Info,
                     {},
                     {}});
    rows.append(Row {
        "head picture",
        "mine tab",
        [](Road &r) {
            // Sends the nickname again beside the picture, so the check can expect the same name
            // afterwards.
            return postCall(&M::V3xinxiFile,
                            r.u({{"type", "headportrait"}, {"nickname", QStringLiteral("掌勺人")}}),
                            {{"file", writeJpeg("temp27.png")}});
        },
        Shape::Info,
        {},
        {},
        {},
        [](Road &r, const QVariant &) {
            // The upload's own reply is tested for success only; what was stored is read back from
            // the profile.
            const Reply profile = postCall(&M::V3postCenter, r.u({{"current_id", r.user}}));
            QVERIFY(profile.result.toMap().value("headportrait").toString().startsWith("http"));
            QCOMPARE(profile.result.toMap().value("nickname").toString(), QStringLiteral("掌勺人"));
        }});
    // The wallet: binding an account, the password, a withdrawal, the balance and the
    // histories, then a forgotten password.
    rows.append(Row {"phone code",
                     "withdrawal",
                     [](Road &r) {
                         // Built without u(): the request carries the phone number and no user id.
                         return postCall(&M::getPhoneCode, {{"phone_number", r.phone}});
                     },
                     Shape::Info,
                     {},
                     {}});
    rows.append(Row {"phone check",
                     "withdrawal",
                     [](Road &r) {
                         // The code is read straight from the demo server, as no message is
                         // delivered. This happens when the row runs, so the row before must
                         // already have asked for a code.
                         return postCall(&M::yanzhengshouji,
                                         r.u({{"phone_number", r.phone},
                                              {"code", r.demo->server().lastCode(r.phone)}}));
                     },
                     Shape::Info,
                     {},
                     {}});
    rows.append(Row {"account binding",
                     "withdrawal",
                     [](Road &r) {
                         // The withdrawal and the identity check send this same account and name
                         // again, so the three places must be changed together.
                         return postCall(&M::bindAlipay,
                                         r.u({{"zhifubao", "cook@example.cn"},
                                              {"zhifubao_xingming", QStringLiteral("王五")}}));
                     },
                     Shape::Info,
                     {},
                     {}});
    // The keys are looked for in each entry if `info` is a list and in `info` itself if it is an
    // object. The flag for a set password sits beside it.
    rows.append(Row {"accounts",
                     "withdrawal",
                     [](Road &r) { return postCall(&M::getZhifuList, r.u()); },
                     Shape::Whole,
                     {3603},
                     {"zhifubao", "zhifubao_xingming", "zhifu_telphone"},
                     {"is_zhifumima"}});
    rows.append(Row {"password setting",
                     "withdrawal",
                     [](Road &r) {
                         // The next row checks this same password, so the two values must stay
                         // equal.
                         return postCall(&M::setPWD, r.u({{"zhifu_mima", "246810"}}));
                     },
                     Shape::Info,
                     {},
                     {}});
    rows.append(Row {"password check",
                     "withdrawal",
                     [](Road &r) {
                         return postCall(&M::yanzhengPwd, r.u({{"password", "246810"}}));
                     },
                     Shape::Info,
                     {},
                     {}});
    rows.append(Row {"withdrawal",
                     "withdrawal",
                     [](Road &r) {
                         // The amount is in wool, not yuan. The balance and the withdrawal history
                         // below are computed from these 3000, so a change here changes both.
                         return postCall(&M::tixianMoney,
                                         r.u({{"wool", "3000"},
                                              {"zhifubao_xingming", QStringLiteral("王五")},
                                              {"zhifubao", "cook@example.cn"}}));
                     },
                     Shape::Info,
                     {},
                     {}});
    rows.append(Row {"balance",
                     "wallet home",
                     [](Road &r) { return postCall(&M::V3postYang, r.u()); },
                     Shape::Whole,
                     {3302},
                     {"wool", "is_v"},
                     {"is_wool"},
                     [](Road &, const QVariant &whole) {
                         // 8000 granted, 3000 withdrawn; 100 wool to the yuan.
                         QCOMPARE(infoOf(whole).value("wool").toString(), QString("5000"));
                         // The remaining 5000 wool divided by 100 gives 50 yuan. QCOMPARE allows
                         // for rounding when it compares doubles.
                         QCOMPARE(whole.toMap().value("is_wool").toDouble(), 50.0);
                         QCOMPARE(infoOf(whole).value("is_v").toString(), QString("1"));
                     }});
    rows.append(Row {"income history",
                     "wallet home",
                     [](Road &r) {
                         // Either code passes, but the keys still require at least one entry in
                         // the history.
                         return postCall(&M::getShouru, r.u({{"page", 1}}));
                     },
                     Shape::Whole,
                     {3403, 3404},
                     {"title", "time_start", "type", "rmb"}});
    rows.append(Row {"withdrawal history",
                     "wallet home",
                     [](Road &r) {
                         return postCall(&M::getTixian, r.u({{"page", 1}}));
                     },
                     Shape::Whole,
                     {3503, 3504},
                     {"title", "time", "rmb"},
                     {"his_rmb"},
                     [](Road &, const QVariant &whole) {
                         // The total is in yuan: the single withdrawal of 3000 wool divided by 100
                         // is 30.
                         QCOMPARE(whole.toMap().value("his_rmb").toDouble(), 30.0);
                     }});
    rows.append(Row {"forgotten password code",
                     "withdrawal",
                     [](Road &r) {
                         // Asks for a new code to the same phone. It has to stand directly before
                         // the identity check, which sends the latest code.
                         return postCall(&M::forgetCode, {{"phone_number", r.phone}});
                     },
                     Shape::Info,
                     {},
                     {}});
    rows.append(Row {"identity check",
                     "withdrawal",
                     [](Road &r) {
                         // Looks the code up again and does not reuse the one from the phone
                         // check. Account and name are the pair bound earlier.
                         return postCall(&M::forgetAlipayCode,
                                         r.u({{"zhifubao", "cook@example.cn"},
                                              {"zhifubao_xingming", QStringLiteral("王五")},
                                              {"phone_number", r.phone},
                                              {"code", r.demo->server().lastCode(r.phone)}}));
                     },
                     Shape::Info,
                     {},
                     {}});
    return rows;
}

} // namespace callroad

using namespace callroad;

// Qt Test runs initTestCase once, then everyCall once for each tag in table order, then
// cleanupTestCase, all on this one object, so Road's contents last from row to row. Picking out a
// single tag runs it without the rows that it may depend on: "live tab: past episodes" alone would
// send an empty demand_id.
class TestCallRoad : public QObject
{
    Q_OBJECT
    Road road;
    // The table that everyCall reads, kept for the whole run; the tags come from a second, equal
    // copy.
    QList<Row> rows;

private Q_SLOTS:
    // If a check fails here, Qt Test skips the test functions, so no row runs without a server and
    // a user.
    void initTestCase()
    {
        road.demo = std::make_unique<testsupport::DemoHome>();
        QVERIFY(road.demo->isListening());
        // The user is created directly in the server's store, so no registration or login call is
        // needed. The server must exist first.
        const qint64 id = road.demo->server().store().createUser(road.phone, "secret27",
                                                                 QStringLiteral("路测"), QString());
        QVERIFY(id > 0);
        // From here on q() and u() produce usable requests.
        road.user = QString::number(id);
        rows = table();
    }

    void cleanupTestCase()
    {
        // Waits, with the event loop running, until the network queue is empty. Stopping the
        // server earlier would cut off requests still under way.
        QTRY_COMPARE(QDVNetworkManager::share()->networkQueue()->requestsCount(), 0);
        road.demo.reset();
    }

    // Makes one test per table row and passes on only the row's position, not the row itself.
    void everyCall_data()
    {
        QTest::addColumn<int>("index");
        const QList<Row> all = table();
        for (int i = 0; i < all.size(); ++i) {
            const Row &row = all.at(i);
            // The tag joins owner and name, for example "live tab: voice question", so a failure
            // names both the screen and the call.
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(row.owner, row.name))) << i;
        }
    }

    // Applies the tests from the general to the particular: count, success, codes, keys, then the
    // row's check. The first failure ends the row, while the following rows still run.
    void everyCall()
    {
        QFETCH(int, index);
        const Row &row = rows.at(index);
        const Reply reply = row.call(road);
        // The count has to be exactly 1 before the result is looked at; 0 or 2 fails the row here.
        QCOMPARE(reply.calls, 1);
        // On failure the result is printed as text, so the log shows what came back.
        QVERIFY2(reply.success, qPrintable(reply.result.toString()));

        // Right as it stands for Info and Rows; for a whole reply it is replaced below by the
        // `info` inside it.
        QVariant info = reply.result;
        if (row.shape == Shape::Whole) {
            const QVariantMap whole = reply.result.toMap();
            // `codes` lists alternatives: the income history passes with 3403 or 3404. The code
            // received is printed if it is neither.
            QVERIFY2(row.codes.contains(whole.value("code").toInt()),
                     qPrintable(whole.value("code").toString()));
            info = whole.value("info");
            const QString absent = missing(whole, row.topKeys);
            QVERIFY2(absent.isEmpty(), qPrintable("missing at the top: " + absent));
        }
        // Rows without keys, such as "phone code", are done here unless they have a check: success
        // is all they ask.
        if (!row.keys.isEmpty()) {
            // A whole reply may hold either form, so the value's type decides. A single object is
            // wrapped as a list of one, and the loop below serves both.
            const bool list = row.shape == Shape::Rows || info.typeId() == QMetaType::QVariantList;
            const QVariantList items = list ? info.toList() : QVariantList {info};
            // Without this an empty list would pass, since the loop would have nothing to test.
            QVERIFY2(!items.isEmpty(), "no rows to read");
            for (const QVariant &item : items) {
                const QString absent = missing(item.toMap(), row.keys);
                QVERIFY2(absent.isEmpty(), qPrintable("missing: " + absent));
            }
        }
        // Last, because checks build on the tests above, such as a list that is not empty. A
        // failed QVERIFY inside a check returns only from the lambda, and nothing follows it here
        // that could run on bad data.
        if (row.check)
            row.check(road, row.shape == Shape::Whole ? reply.result : info);
    }
};

// Starts a core application without a GUI: that gives the event loop the network needs, and QImage
// works without a display.
QTEST_GUILESS_MAIN(TestCallRoad)
#include "tst_callroad.moc"
