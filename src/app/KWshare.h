#pragma once

#include <QObject>

// Tells the share and sign-in screens which outside applications they can offer: the
// instant messenger and the chat platform's conversation target, as the share service
// reports them.
class KWshare : public QObject
{
    Q_OBJECT
public:
    static KWshare &share();

    // The instant messenger's interface reports its application installed.
    bool isQQInstall() const;
    // The share service lists the chat platform's conversation target ("wxsession").
    bool isWxInstall() const;
    // Either of the two.
    bool isShareInstall() const;

private:
    KWshare() = default;
};
