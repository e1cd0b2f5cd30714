/*
 * Hands the outcome of a form request, reply or transport failure alike, to one completion, and
 * lets a GET go out without a form body.
 */
#include "LORequest.h"

LORequest::LORequest(const QUrl &url, const QByteArray &method, QObject *parent)
    : FormDataRequest(url, parent)
{
    setRequestMethod(method);
    setTimeOutSeconds(30);
}

void LORequest::processResponse()
{
    if (completion)
        completion(this);
}

void LORequest::processWrong()
{
    if (completion)
        completion(this);
}

void LORequest::prepareBody(BodyReady ready)
{
    if (requestMethod() == "GET") {
        ready(true, {});
        return;
    }
    FormDataRequest::prepareBody(std::move(ready));
}
