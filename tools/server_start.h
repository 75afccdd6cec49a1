// Starting VURNA for vurna-send --start: vurna --autostart (server mode
// without message boxes), in a
// session of its own so that it outlives the terminal, its standard input
// and output on /dev/null; what it says on standard error is kept (in
// memory), so that a vurna that ends at once can be heard saying why.
#pragma once

#include <string>
#include <sys/types.h>

namespace vurna::send {

// True when QT_QPA_PLATFORM names a platform or DISPLAY or WAYLAND_DISPLAY
// is set: vurna can show its windows.
bool display_available();

// Starts the vurna beside this program (or, run from a build tree, the one
// built there), else the one on PATH. Returns its process id, or -1 with
// the reason in message.
pid_t start_vurna(std::string& message);

// Whether the started process has ended; how it ended goes to how.
bool has_ended(pid_t pid, std::string& how);

// The last line the started vurna wrote on standard error, "" when none.
std::string last_said();

}  // namespace vurna::send
