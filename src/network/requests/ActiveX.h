#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// One page of the user's activities.
class ActiveX : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static ActiveX *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
