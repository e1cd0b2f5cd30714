/*
 * Defines the payment log category, with debug messages off by default.
 */
#include "PaymentLog.h"

Q_LOGGING_CATEGORY(lcPayment, "velmora.payment", QtInfoMsg)
