#pragma once

#include <QString>
#include <QVariant>

// Reading the account replies of sign-in, registration and password reset.
namespace AccountReply {

// The user id of a reply's `info` as the text stored under `vy_userid`: a text or a whole
// number (written in digits). The null QString when there is none to use: missing, empty,
// blank, "0" (the guest), a number below 1 or with a fraction, or anything that is neither text nor
// number.
QString userId(const QVariant &info);

} // namespace AccountReply
