#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// One page of the home tab's picks.
class getJingxuan : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static getJingxuan *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
