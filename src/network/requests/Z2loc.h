#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// A fetch of any address whose reply carries a `result`.
class Z2loc : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static Z2loc *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
