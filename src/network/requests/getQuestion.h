#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// One page of the questions of a course, consultation, video or live show.
class getQuestion : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static getQuestion *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
