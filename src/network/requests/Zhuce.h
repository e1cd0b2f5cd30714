#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Registration, with an optional head picture.
class Zhuce : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static Zhuce *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
