/*
 * Declares a POST request whose two reply overrides can share one static rule, readable without an
 * instance.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Password reset.
class Wang1 : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static Wang1 *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
