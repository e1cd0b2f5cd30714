#include "PostBaseRequest.h"

PostBaseRequest::PostBaseRequest(const QUrl &url, QObject *parent)
    : FormDataRequest(url, parent)
{
    setTimeOutSeconds(10);
}

void PostBaseRequest::deliver(const QVariant &result, bool success)
{
    if (m_delivered)
        return;
    m_delivered = true;
    if (m_tvData)
        m_tvData(result, success);
}

void PostBaseRequest::judgeResponse(const ReplyRule &rule)
{
    rule.judgeResponse(responseString(),
                       [this](const QVariant &result, bool success) { deliver(result, success); });
}

void PostBaseRequest::judgeWrong(const ReplyRule &rule)
{
    rule.judgeWrong([this](const QVariant &result, bool success) { deliver(result, success); });
}
