#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// One page of a live show's guest replies.
class JiaList : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static JiaList *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
