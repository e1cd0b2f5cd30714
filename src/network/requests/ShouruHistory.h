#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// One page of the income history.
class ShouruHistory : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static ShouruHistory *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
