/*
 * Declares the uncollecting POST, with a static factory and one rule shared by its two reply
 * overrides.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Uncollecting a video.
class V5NoCollect : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static V5NoCollect *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
