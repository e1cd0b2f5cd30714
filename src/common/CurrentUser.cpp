/*
 * Reads the id from the user defaults on each call and caches nothing, so a changed id takes
 * effect at once.
 */
#include "CurrentUser.h"

#include "app/state/DefaultsKeys.h"
#include "platform/core/UserDefaults.h"

namespace CurrentUser {

QString userId()
{
    const QString user
        = platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid));
    return user.isEmpty() ? QString(DefaultsKeys::guestUserId) : user;
}

// An empty id is not the guest here; only userId() turns empty into "0".
bool isGuestId(const QString &uid)
{
    return uid == QLatin1String(DefaultsKeys::guestUserId);
}

bool isGuest()
{
    return isGuestId(userId());
}

} // namespace CurrentUser
