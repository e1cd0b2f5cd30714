#include "GetBaseRequest.h"

GetBaseRequest::GetBaseRequest(const QUrl &url, QObject *parent)
    : HttpRequest(url, parent)
{
    setTimeOutSeconds(10);
}

void GetBaseRequest::deliver(const QVariant &result, bool success)
{
    if (m_delivered)
        return;
    m_delivered = true;
    if (m_tvData)
        m_tvData(result, success);
}

void GetBaseRequest::judgeResponse(const ReplyRule &rule)
{
    rule.judgeResponse(responseString(),
                       [this](const QVariant &result, bool success) { deliver(result, success); });
}

void GetBaseRequest::judgeWrong(const ReplyRule &rule)
{
    rule.judgeWrong([this](const QVariant &result, bool success) { deliver(result, success); });
}
