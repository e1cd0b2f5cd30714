/*
 * Declares the like POST, whose static factory and two reply overrides go with one shared rule.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Liking a video.
class V5dianZan : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static V5dianZan *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
