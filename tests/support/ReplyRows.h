#pragma once

#include "LoopbackServer.h"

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
