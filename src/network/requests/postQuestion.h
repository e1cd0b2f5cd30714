#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// A question post that no call method makes.
class postQuestion : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static postQuestion *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
