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

// Checks the folder, connects to its socket and checks the server's user
// (SO_PEERCRED); nothing is sent.
Reach reach_service(const std::string& folder);

}  // namespace vurna::client
