#pragma once

#include "LoopbackServer.h"

#include <QMetaType>

// A reply as a column of a test's data table, so that each row says how the server answers.
Q_DECLARE_METATYPE(testsupport::LoopbackServer::Reply)

namespace testsupport {

// The connection is dropped without an answer.
inline LoopbackServer::Reply closedReply()
{
    LoopbackServer::Reply reply;
    reply.close = true;
    return reply;
}

// The connection stays open and no answer ever comes.
inline LoopbackServer::Reply stalledReply()
{
    LoopbackServer::Reply reply;
    reply.stall = true;
    return reply;
}

} // namespace testsupport
