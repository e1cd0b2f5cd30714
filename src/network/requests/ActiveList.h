/*
 * Pairs an encoded GET address with the rule that both of its outcome handlers use.
 */
#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// An activity's record.
class ActiveList : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static ActiveList *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
