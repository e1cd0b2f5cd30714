#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Removing a video from the user's collection.
class V5DelCol : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static V5DelCol *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
