#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// One page of the comments the user sent.
class reComment : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static reComment *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
