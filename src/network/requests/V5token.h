#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Upload of the device push token.
class V5token : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static V5token *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
