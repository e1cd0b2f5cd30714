/*
 * Declares a POST request whose factory takes no password; the caller has to supply it separately.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Setting the withdrawal password.
class payPWD : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static payPWD *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
