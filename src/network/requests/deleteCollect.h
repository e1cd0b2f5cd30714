#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Removing programmes from the user's collection.
class deleteCollect : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static deleteCollect *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
