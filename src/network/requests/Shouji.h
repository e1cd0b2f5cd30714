#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Sign-in by phone number and password.
class Shouji : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static Shouji *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
