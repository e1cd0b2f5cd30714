#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// A profile edit of the user centre; the callers read the code themselves.
class V5edit : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static V5edit *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
