/*
 * Anchors the upload interface's virtual destructor in one source file.
 */
#include "CloudUploadClient.h"

namespace platform {

CloudUploadClient::~CloudUploadClient() = default;

} // namespace platform
