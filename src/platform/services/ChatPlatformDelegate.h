#pragma once

#include <QString>

namespace platform {

// A response of the chat platform's application, as it hands control back.
struct ChatResponse
{
    enum class Kind { Pay, Other };
    Kind kind = Kind::Other;
    int errCode = 0; // 0 success, -2 cancelled by the user, anything else failed
    QString errStr;
};

// Receives the chat platform's responses; the pointer given to the platform is not owning.
class ChatPlatformDelegate
{
public:
    virtual ~ChatPlatformDelegate() = default;
    virtual void onResp(const ChatResponse &response) = 0;
};

} // namespace platform
