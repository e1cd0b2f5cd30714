#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Checking a withdrawal verification code.
class TXphone : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static TXphone *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
