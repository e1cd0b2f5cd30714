#pragma once

#include "common/TextLimit.h"

// The account forms' limits on their fields.
namespace TextLimit {

// Cuts the field's text in place when it is longer than `limit`; true when it was cut.
bool apply(class QLineEdit *field, int limit);

} // namespace TextLimit
