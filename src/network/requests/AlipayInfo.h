/*
 * Declares a POST request made through a static factory, with both reply overrides working from
 * one shared rule.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Binding a payout account.
class AlipayInfo : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static AlipayInfo *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
