/*
 * Declares a POST request created by a static factory, with one rule serving both of its reply
 * overrides.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// A withdrawal verification code.
class PhoneCode : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static PhoneCode *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
