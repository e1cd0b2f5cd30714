#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// A profile edit of the tab-bar screens, with an optional head picture.
class Xfile : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static Xfile *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
