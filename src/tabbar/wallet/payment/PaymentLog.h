#pragma once

#include <QLoggingCategory>

// The payment traces of the developer console; never values of the merchant's account.
Q_DECLARE_LOGGING_CATEGORY(lcPayment)
