#pragma once

#include "WallTime.h"

#include "common/QDVWire.h"
#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"

#include <QCoreApplication>
#include <QVariant>
#include <QtTest>
#include <memory>

namespace testsupport {

// What one call through the application's network manager handed its completion.
struct ManagerReply
{
    int calls = 0;
    QVariant result;
    bool success = false;
};

// Sends one call through the real manager and waits for its completion, then for the queue
// to be idle: a second completion would come in the same pass of the queue.
template<class Arg, class Call> ManagerReply sendCall(Call method, const Arg &arg)
{
    auto reply = std::make_shared<ManagerReply>();
    (QDVNetworkManager::share()->*method)(
        arg,
        [reply](const QVariant &result, bool success) {
            ++reply->calls;
            reply->result = result;
            reply->success = success;
        },
        nullptr);
    (void)QTest::qWaitFor([&] { return reply->calls > 0; }, kWorkWaitMs);
    (void)QTest::qWaitFor(
        [] { return QDVNetworkManager::share()->networkQueue()->requestsCount() == 0; },
        kWorkWaitMs);
    QCoreApplication::processEvents();
    return *reply;
}

// A form call: the parameters scrambled into "data", beside any plain fields (files).
inline ManagerReply postCall(void (QDVNetworkManager::*method)(const QVariantMap &, QDVCallBack,
                                                               QObject *),
                             const QVariantMap &params, const QVariantMap &plain = {})
{
    QVariantMap form = plain;
    form.insert("data", QDV::jiami(QDV::dictionaryToJson(params)));
    return sendCall(method, form);
}

// A query call.
inline ManagerReply getCall(void (QDVNetworkManager::*method)(const QString &, QDVCallBack,
                                                              QObject *),
                            const QString &query)
{
    return sendCall(method, query);
}

} // namespace testsupport
