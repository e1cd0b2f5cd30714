#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Multi-file upload to the upload test address.
class photofile : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static photofile *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
