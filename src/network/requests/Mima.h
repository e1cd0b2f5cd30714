/*
 * Declares a POST request whose factory returns a new object and whose reply overrides share one
 * static rule.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Checking the withdrawal password.
class Mima : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static Mima *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
