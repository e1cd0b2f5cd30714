/*
 * Declares a POST request for wallet data, with a static factory and one rule behind both reply
 * overrides.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// The wallet's summary.
class Money : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static Money *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
