/*
 * Declares a POST request kept separate from postBao because its address and its rule both differ.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Cancelling an enrolment.
class postCancle : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static postCancle *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
