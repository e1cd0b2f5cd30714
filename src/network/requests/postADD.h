/*
 * Declares the POST request that adds to a collection; postDel is its counterpart for removal.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Collecting a programme.
class postADD : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static postADD *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
