// Reaching the conversation service safely: where its socket is, whether
// the folder that holds it and the server behind it are the user's own.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "vurna-client.h"

namespace vurna::client {

// The folder VURNA serves in, by the server's own rule: $XDG_RUNTIME_DIR
// when it is set and fit to hold the socket, else /tmp/vurna-<uid>.
// passed_over says why $XDG_RUNTIME_DIR was not taken ("" when it was, or
// when it is unset).
struct FolderChoice {
  std::string folder;
  std::string passed_over;
};
FolderChoice choose_runtime_folder();

// Why a folder with these attributes may not hold the user's socket, or ""
// when it may: it must be a folder (not a symbolic link) owned by uid that
// neither its group nor others can write to.
std::string unsafe_folder_reason(const std::string& folder, const struct stat& st, uid_t uid);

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
