/*
 * Accepts an account as soon as either QDV check passes it.
 */
#include "PayeeAccount.h"

#include "common/QDVText.h"

namespace PayeeAccount {

bool isAccepted(const QString &account)
{
    return QDV::isValidateEmail(account) || QDV::checkPhoneNumInput(account);
}

} // namespace PayeeAccount
