#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// A payment order of the chat platform.
class Weixin : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static Weixin *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
