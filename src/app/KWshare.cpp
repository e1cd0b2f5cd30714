/*
 * Answers each question by asking the share service afresh through one instance made on first use,
 * so no installed state is kept here.
 */
#include "KWshare.h"

#include "platform/services/Services.h"
#include "platform/services/ShareService.h"

KWshare &KWshare::share()
{
    static KWshare instance;
    return instance;
}

bool KWshare::isQQInstall() const
{
    return platform::Services::share().isQQInstalled();
}

bool KWshare::isWxInstall() const
{
    return platform::Services::share().platformList().contains(QStringLiteral("wxsession"));
}

bool KWshare::isShareInstall() const
{
    return isQQInstall() || isWxInstall();
}
