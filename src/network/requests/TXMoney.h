/*
 * Declares the withdrawal POST, pairing a static factory with two reply overrides that share one
 * rule.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// A withdrawal.
class TXMoney : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static TXMoney *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
