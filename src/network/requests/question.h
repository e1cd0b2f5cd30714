#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// A text or voice question.
class question : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static question *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
