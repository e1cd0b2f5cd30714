#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Acknowledgement of a push message.
class Tuison : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static Tuison *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
