#pragma once

#include <QString>

// A payment-platform account the wallet accepts: an e-mail address or a mainland mobile
// number, each the whole text in ASCII.
namespace PayeeAccount {

bool isAccepted(const QString &account);

} // namespace PayeeAccount
