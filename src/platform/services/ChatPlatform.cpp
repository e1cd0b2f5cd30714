/*
 * Anchors the chat platform interface's virtual destructor in one source file.
 */
#include "ChatPlatform.h"

namespace platform {

ChatPlatform::~ChatPlatform() = default;

} // namespace platform
