// vurna-send's conversation through libvurna-client: reaching VURNA
// (starting it when asked), opening while another conversation may be
// open, sending what was read, closing.
#pragma once

#include "tools/send_input.h"
#include "tools/send_options.h"
#include "vurna-client.h"

namespace vurna::send {

// The exit status for a failed library call.
int exit_status(vurna_status status);

// Opens a conversation on c, retrying while another one is open until
// opt.wait_seconds have passed, and starting VURNA first when opt.start
// is set and none answers. Returns kOk, or an exit status with its message
// printed.
int open_conversation(vurna_client* c, const SendOptions& opt);

// Sends every command and closes the conversation; kOk when VURNA
// confirmed them all. With print_window, the window's number then goes to
// standard output.
int send_and_close(vurna_client* c, const CommandList& commands, bool print_window = false);

}  // namespace vurna::send
