#pragma once

#include <QLatin1String>
#include <QString>

// The application's own ids, keys and links at the outside services. Start-up hands them to
// the services; the share panel gives the share service the same chat and messenger values.
class AppKeys
{
public:
    // Analytics, push and share service: one key for all three.
    static constexpr QLatin1String appKey {"5f3c9a1e7b2d4c6f8a0e1b3d"};
    static constexpr QLatin1String mapKey {"Vm7kQ2pX9sLr4TnB8wYc3HdZ"};
    static constexpr QLatin1String wxAppId {"wx4e8a1c6f2b9d3a70"};
    static constexpr QLatin1String wxAppSecret {"9c2e71b4d05a8f3e6b1c4d7a2e9f0b58"};
    static constexpr QLatin1String qqAppId {"1104873215"};
    static constexpr QLatin1String qqAppKey {"kV8pR2mX5tQ9wL3z"};
    static constexpr QLatin1String wxShareURL {"http://www.velmora.example/"};
    static constexpr QLatin1String sinaRedirectURL {"http://www.velmora.example/sina2/callback"};
    static constexpr QLatin1String qqShareURL {"http://www.velmora.example/social"};
    // Description the chat platform shows for this application.
    static QString wxDescription() { return QStringLiteral("Velmora_有趣的生活体验"); }
    // The URL scheme the payment platform returns to.
    static constexpr QLatin1String payScheme {"integratedAlipay"};
};
