#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// A verification code for a forgotten withdrawal password.
class ForCode : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static ForCode *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
