#pragma once

namespace platform {

// How a picture fills its view (the phone's content modes).
enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

} // namespace platform
