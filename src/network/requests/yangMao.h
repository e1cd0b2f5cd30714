/*
 * Declares a POST request whose address is fixed by its factory and whose rule is shared.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// The wool balance page.
class yangMao : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static yangMao *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
