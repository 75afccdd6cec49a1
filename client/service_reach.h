// Reaching the conversation service safely: whether the folder that holds
// its socket (by the rule of wire/runtime_folder.h) and the server behind
// it are the user's own.
#pragma once

#include <string>

#include "vurna-client.h"
#include "wire/runtime_folder.h"

namespace vurna::client {

// A connected socket, or the status and message of the failure.
struct Reach {
  int fd = -1;
  vurna_status status = VURNA_OK;
  std::string message;
};

// Checks the folder, connects to its socket (waiting at most timeout_ms
// for the server to take the connection; 0: no limit) and checks the
// server's user (SO_PEERCRED); nothing is sent. The connection and the
// peer check are the wire module's own (wire/service_socket.h).
Reach reach_service(const std::string& folder, int timeout_ms = 0);

// A time-out in words: "2 s", "0.250 s".
std::string timeout_text(int timeout_ms);

}  // namespace vurna::client
