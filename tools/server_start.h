// Starting VURNA for vurna-send --start: vurna in server mode, in a
// session of its own so that it outlives the terminal, its standard
// streams on /dev/null.
#pragma once

#include <string>
#include <sys/types.h>

namespace vurna::send {

// True when QT_QPA_PLATFORM names a platform or DISPLAY or WAYLAND_DISPLAY
// is set: vurna can show its windows.
bool display_available();

// Starts the vurna beside this program, else the one on PATH. Returns its
// process id, or -1 with the reason in message.
pid_t start_vurna(std::string& message);

// Whether the started process has ended; how it ended goes to how.
bool has_ended(pid_t pid, std::string& how);

}  // namespace vurna::send
