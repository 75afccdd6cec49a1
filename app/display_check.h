// Whether the window system can be reached, asked before the toolkit starts
// so that a headless machine or a stale DISPLAY (left over in ssh, tmux or
// CI) gets one plain line instead of a toolkit abort.
#pragma once

#include <string>

namespace vurna {

struct DisplayCheck {
  bool reachable = false;
  std::string problem;  // one line, for a display that cannot be reached
};

// Looks at the platform the toolkit will use: QT_QPA_PLATFORM when it is
// set (platforms without a display server always do), else the X display
// named by DISPLAY, else the Wayland display named by WAYLAND_DISPLAY. When
// only the Wayland display answers, the toolkit is told to use it. Wayland
// counts only when the toolkit's Wayland plugin is installed: a missing
// plugin would abort the toolkit; XWayland (DISPLAY) serves instead when it
// answers, else the problem says what is missing.
DisplayCheck check_display();

}  // namespace vurna
