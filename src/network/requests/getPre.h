/*
 * Declares a GET request whose input travels in the address, through the string given to its
 * factory.
 */
#pragma once

#include "network/GetBaseRequest.h"

namespace requests {

// A course's details.
class getPre : public GetBaseRequest
{
public:
    using GetBaseRequest::GetBaseRequest;

    static getPre *requestByStr(const QString &str);
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
