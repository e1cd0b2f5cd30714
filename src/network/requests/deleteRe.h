/*
 * Declares a POST request whose factory takes no data, so the caller supplies the comments to
 * delete separately.
 */
#pragma once

#include "network/PostBaseRequest.h"

namespace requests {

// Deleting the user's comments.
class deleteRe : public PostBaseRequest
{
public:
    using PostBaseRequest::PostBaseRequest;

    static deleteRe *request();
    static const ReplyRule &rule();

    void processResponse() override;
    void processWrong() override;
};

} // namespace requests
