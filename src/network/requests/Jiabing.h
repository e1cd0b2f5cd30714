#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// One page of a live show's guest reviews.
class Jiabing : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static Jiabing *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
