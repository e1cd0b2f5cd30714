#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// A registration code sent to a phone.
class PostCodeMa : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static PostCodeMa *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
