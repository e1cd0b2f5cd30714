#pragma once

#include <QString>

// The merchant's values at the two payment platforms. They belong to the merchant, not to the
// application: they come from the environment (VELMORA_PAY_PARTNER, VELMORA_PAY_SELLER,
// VELMORA_PAY_NOTIFY, VELMORA_PAY_SHOW, VELMORA_PAY_KEY) or else from
// "Library/Preferences/merchant.json" under the home, which the application only reads.
class PaymentConfig
{
public:
    QString partner; // partner id at the payment platform
    QString seller; // seller account at the payment platform
    QString notifyBase; // "http://host/" of the notification server
    QString showUrl; // address of the goods shown to the payer
    QString privateKey; // RSA key, PKCS#8 DER as Base64

    // Read afresh at every payment, so a changed file or environment counts at once. A file
    // that group or others may read is refused with one warning and counts as missing.
    static PaymentConfig load();
    static QString filePath();

    // The address the payment platform notifies: the notification base and the fixed path.
    QString notifyURL() const;
    // The payment platform needs both to take an order.
    bool hasMerchant() const { return !partner.isEmpty() && !seller.isEmpty(); }
};
