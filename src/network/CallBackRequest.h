#pragma once

#include "QDVCallBack.h"
#include "ReplyRule.h"

#include <QObject>
#include <QUrl>
#include <utility>

// What the GET and the POST call bases add to their transport: a 10-second time-out and the
// tvData completion. A request class judges its reply in processResponse() and
// processWrong() and hands the outcome to tvData, which runs at most once however often it
// is asked to.
template<class Transport> class CallBackRequest : public Transport
{
public:
    explicit CallBackRequest(const QUrl &url, QObject *parent = nullptr)
        : Transport(url, parent)
    {
        this->setTimeOutSeconds(10);
    }

    QDVCallBack tvData() const { return m_tvData; }
    void setTvData(QDVCallBack tvData) { m_tvData = std::move(tvData); }

protected:
    void deliver(const QVariant &result, bool success)
    {
        if (m_delivered)
            return;
        m_delivered = true;
        if (m_tvData)
            m_tvData(result, success);
    }
    // Judges the reply or the transport failure by `rule` and delivers.
    void judgeResponse(const ReplyRule &rule)
    {
        rule.judgeResponse(this->responseString(), [this](const QVariant &result, bool success) {
            deliver(result, success);
        });
    }
    void judgeWrong(const ReplyRule &rule)
    {
        rule.judgeWrong([this](const QVariant &result, bool success) { deliver(result, success); });
    }

private:
    QDVCallBack m_tvData;
    bool m_delivered = false;
};
