#pragma once

#include "CallBackRequest.h"
#include "FormDataRequest.h"

// Base of the calls that send a form body (method POST).
class PostBaseRequest : public CallBackRequest<FormDataRequest>
{
    Q_OBJECT
public:
    explicit PostBaseRequest(const QUrl &url, QObject *parent = nullptr);
};
