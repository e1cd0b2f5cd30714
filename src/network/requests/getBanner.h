/*
 * Declares a GET request whose factory takes a string like its sibling types, though the address
 * is fixed.
 */
#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// The home tab's banners.
class getBanner : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static getBanner *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
