#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// The bound payout accounts; a failure carries whether a withdrawal password is set.
class alipayList : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static alipayList *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
