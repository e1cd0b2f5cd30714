/*
 * Defines the virtual destructor through which owners delete an implementation.
 */
#include "PaymentPlatform.h"

namespace platform {

PaymentPlatform::~PaymentPlatform() = default;

} // namespace platform
