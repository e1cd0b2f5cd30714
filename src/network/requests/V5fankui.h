/*
 * Declares the feedback POST, created by a static factory and judged through one shared rule.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// A feedback message.
class V5fankui : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static V5fankui *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
