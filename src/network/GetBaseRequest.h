#pragma once

#include "CallBackRequest.h"
#include "HttpRequest.h"

// Base of the calls that carry their parameters in the address (method GET).
class GetBaseRequest : public CallBackRequest<HttpRequest>
{
    Q_OBJECT
public:
    explicit GetBaseRequest(const QUrl &url, QObject *parent = nullptr);
};
