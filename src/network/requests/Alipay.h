#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// A payment order of the payment platform.
class Alipay : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static Alipay *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
