/*
 * Declares the collecting POST, with a static factory and a single rule for both reply overrides.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Collecting a video.
class V5Collect : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static V5Collect *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
