#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// The video a push message points to.
class V5play : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static V5play *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
