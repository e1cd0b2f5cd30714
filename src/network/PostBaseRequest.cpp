/*
 * Only passes the address and parent on to its base.
 */
#include "PostBaseRequest.h"

PostBaseRequest::PostBaseRequest(const QUrl &url, QObject *parent)
    : CallBackRequest<FormDataRequest>(url, parent)
{ }
