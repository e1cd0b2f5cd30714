#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// A password-reset code sent to a phone.
class YanCodeMa : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static YanCodeMa *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
