#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// One page of the user's reservations.
class yuyue : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static yuyue *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
