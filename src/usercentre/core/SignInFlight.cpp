/*
 * Guards a screen's sign-in with a dynamic property and resets the stored user after a failure. A
 * caller notes currentUserId when sending and passes it back if the sign-in fails.
 */
#include "SignInFlight.h"

#include "app/state/DefaultsKeys.h"
#include "platform/core/UserDefaults.h"

#include <QObject>
#include <QVariant>

namespace {
// Kept on the screen itself, so it goes with the screen.
constexpr char flightProperty[] = "_velmora_signInInFlight";
} // namespace

bool SignInFlight::begin(QObject *screen)
{
    // Without a screen nothing can be remembered, so the sign-in is let through.
    if (!screen)
        return true;
    if (inFlight(screen))
        return false;
    screen->setProperty(flightProperty, true);
    return true;
}

void SignInFlight::end(QObject *screen)
{
    // An invalid QVariant removes the dynamic property altogether.
    if (screen)
        screen->setProperty(flightProperty, QVariant());
}

bool SignInFlight::inFlight(const QObject *screen)
{
    return screen && screen->property(flightProperty).toBool();
}

QString SignInFlight::currentUserId()
{
    return platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_userid);
}

void SignInFlight::signOutAfterFailure(const QString &sentUserId)
{
    // Sent as "0" while "42" is stored now: "42" stays.
    if (currentUserId() != sentUserId)
        return;
    platform::UserDefaults::standard().setObject(QString(DefaultsKeys::guestUserId),
                                                 QString(DefaultsKeys::vy_userid));
}
