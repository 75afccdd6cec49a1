// Whether the window system can be reached, asked before the toolkit starts
// so that a headless machine gets one plain line instead of a toolkit abort.
#pragma once

#include <string>

namespace vurna {

// True when QT_QPA_PLATFORM names a platform or DISPLAY or WAYLAND_DISPLAY
// is set.
bool display_configured();

inline constexpr const char* kNoDisplayMessage =
    "vurna: no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); "
    "for headless use run vurna-render (see vurna-render --help)";

}  // namespace vurna
