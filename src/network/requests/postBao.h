/*
 * Declares the POST request that enrols a user; postCancle is its counterpart for cancelling.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Enrolling in a course.
class postBao : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static postBao *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
