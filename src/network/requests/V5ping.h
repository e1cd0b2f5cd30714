#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// One page of a video's comments.
class V5ping : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static V5ping *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
