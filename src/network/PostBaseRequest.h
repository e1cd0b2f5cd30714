#pragma once

#include "FormDataRequest.h"
#include "QDVCallBack.h"
#include "ReplyRule.h"

// Base of the calls that send a form body (method POST).
// A request class judges its reply in processResponse() and processWrong() and hands the
// outcome to tvData, which runs at most once however often it is asked to.
class PostBaseRequest : public FormDataRequest
{
    Q_OBJECT
public:
    explicit PostBaseRequest(const QUrl &url, QObject *parent = nullptr);

    QDVCallBack tvData() const { return m_tvData; }
    void setTvData(QDVCallBack tvData) { m_tvData = std::move(tvData); }

protected:
    void deliver(const QVariant &result, bool success);
    // Judges the reply or the transport failure by `rule` and delivers.
    void judgeResponse(const ReplyRule &rule);
    void judgeWrong(const ReplyRule &rule);

private:
    QDVCallBack m_tvData;
    bool m_delivered = false;
};
