#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// The application to become a featured host.
class postVuser : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static postVuser *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
