/*
 * Declares the uncollecting POST request as its own type, so it can carry its own rule.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Uncollecting a programme.
class postDel : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static postDel *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
