#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// The chat platform's user information (its union id), asked before an outside sign-in.
class GetUnionid : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static GetUnionid *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
