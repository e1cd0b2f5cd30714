#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// One page of the user's collected programmes.
class collect : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static collect *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
