#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// A text comment on a video.
class V5resumX : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static V5resumX *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
