/*
 * Declares a GET request built from a caller's query string, its two reply overrides sharing one
 * static rule.
 */
#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// A live show's details.
class Live : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static Live *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
