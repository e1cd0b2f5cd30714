#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// One page of the withdrawal history.
class TixianHistory : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static TixianHistory *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
