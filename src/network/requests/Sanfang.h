#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Sign-in through an outside platform.
class Sanfang : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static Sanfang *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
