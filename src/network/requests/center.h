/*
 * Declares a POST request made by a static factory, with its reply rule kept per type.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// A user's profile.
class center : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static center *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
