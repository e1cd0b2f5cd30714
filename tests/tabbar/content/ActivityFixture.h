/*
 * Supplies the activity tests with a sample record, a scripted answer to the activity call and
 * lookups of widgets by object name. An ActivityServer hooks its queue into the stage's loopback
 * server, and whatever that queue holds decides what the next requests get. The lookups then read
 * what a screen shows.
 */
#pragma once

#include "TabbarFixture.h"

#include "QueueIdle.h"
#include "ReplyRows.h"

#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/ui/Label.h"

#include <QImage>

namespace acttest {

using testsupport::LoopbackServer;

inline const QString kActivity = QStringLiteral("Activity/Information");

// The whole activity record as the server sends it.
inline QVariantMap record(const QString &id = QStringLiteral("7"),
                          const QString &title = QStringLiteral("周末观影会"))
{
    QVariantList people;
    for (int i = 0; i < 3; ++i)
        people.append(
            QVariantMap {{"headportrait", QStringLiteral("http://127.0.0.1:9/h%1.png").arg(i)}});
    return {{"id", id},
            {"image", QString()},
            {"title", title},
            {"activity_start_time", QStringLiteral("12月20日 19:30")},
            {"book_start_time", QStringLiteral("12.10")},
            {"book_end_time", QStringLiteral("12.19")},
            {"address", QStringLiteral("滨江路18号")},
            {"narrow_num", QStringLiteral("30")},
            {"cost", QStringLiteral("58")},
            {"activity_user_info", people},
            {"highlight_describe", QStringLiteral("和喜欢电影的朋友一起看一部经典老片。")},
            {"experience_description", QStringLiteral("请提前十五分钟到场签到。")},
            {"describe_image", QString()},
            {"is_activity", QStringLiteral("0")}};
}

// The activity call answered from a queue, then with the last reply again.
struct ActivityServer
{
    QList<LoopbackServer::Reply> queue {LoopbackServer::envelope(4702, {}, record())};

    // The handler keeps a pointer to this object, which must therefore stay at its address for as
    // long as the server can take requests.
    void install(testsupport::ScreenStage &stage)
    {
        stage.server->setHandler([this](const wire::WireRequest &r) {
            if (r.path != kActivity)
                return LoopbackServer::envelope(0, "unknown");
            // A reply is taken only while another remains behind it: with A and B queued the
            // answers are A, B, B and so on. A queue emptied by the test gives a failure instead.
            if (queue.size() > 1)
                return queue.takeFirst();
            return queue.isEmpty() ? LoopbackServer::envelope(4701, "失败") : queue.first();
        });
    }
};

template<class T = QWidget> T *child(QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// A missing label gives a marker text, which a comparison can tell from a label that is there but
// empty.
inline QString labelText(QWidget *root, const QString &name)
{
    auto *label = child<platform::Label>(root, name);
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace acttest
