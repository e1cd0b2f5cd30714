#pragma once

#include <QString>

class QObject;

// A sign-in screen sends one sign-in at a time: a second tap while the server has not
// answered would race the first, and a late failure could undo the other's success.
class SignInFlight
{
public:
    // Starts a sign-in for `screen`: false, and nothing starts, while one is in flight.
    static bool begin(QObject *screen);
    static void end(QObject *screen);
    static bool inFlight(const QObject *screen);

    // The signed-in user as a sign-in is sent.
    static QString currentUserId();
    // A failed sign-in sent while `sentUserId` was signed in signs out to the guest, unless
    // someone signed in (or out) meanwhile: that newer state is kept.
    static void signOutAfterFailure(const QString &sentUserId);
};
