#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// One page of the home feed.
class V5Index : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static V5Index *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
