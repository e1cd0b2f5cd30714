#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// One page of the user's collected videos.
class V5CollectListX : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static V5CollectListX *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
