#pragma once

#include "FormDataRequest.h"

#include <functional>

// A request of the alternative request manager: a form POST, a plain GET or a multipart
// upload, reporting to one completion that reads the outcome itself.
class LORequest : public FormDataRequest
{
    Q_OBJECT
public:
    explicit LORequest(const QUrl &url, const QByteArray &method, QObject *parent = nullptr);

    std::function<void(LORequest *request)> completion;

    void processResponse() override;
    void processWrong() override;

protected:
    void prepareBody(BodyReady ready) override;
};
