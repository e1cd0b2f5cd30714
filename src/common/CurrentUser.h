#pragma once

#include <QString>

// The signed-in user as the server knows him: `vy_userid`, or the guest id "0" while the key
// is empty or missing.
namespace CurrentUser {

QString userId();
// Whether `uid`, or the current user, is the guest.
bool isGuestId(const QString &uid);
bool isGuest();

} // namespace CurrentUser
