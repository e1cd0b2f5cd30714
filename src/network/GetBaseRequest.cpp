/*
 * Passes address and parent on; the base sets the time-out.
 */
#include "GetBaseRequest.h"

GetBaseRequest::GetBaseRequest(const QUrl &url, QObject *parent)
    : CallBackRequest<HttpRequest>(url, parent)
{ }
