#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Identity check for a forgotten withdrawal password.
class ForgetCode : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static ForgetCode *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
