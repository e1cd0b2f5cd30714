/*
 * Declares a POST request that leaves the choice of answer to data supplied outside its factory.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Liking an answer.
class postZan : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static postZan *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
