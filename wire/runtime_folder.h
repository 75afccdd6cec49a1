// The runtime folder that holds the service's socket, by one rule for the
// server and its clients: $XDG_RUNTIME_DIR when it is set and fit to hold
// the socket; when it is unset (cron, sudo, ssh), /run/user/<uid> when
// that is fit; else /tmp/vurna-<uid>. Fit means a real folder (not a
// symbolic link) of the user's own that neither its group nor others can
// write to: they could replace the socket.
//
// Plain POSIX; nothing here makes a folder.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace vurna::service {

// The folder, and why $XDG_RUNTIME_DIR was passed over ("" when it was
// not); when it is unset, where else was looked ("" when the folder is
// /run/user/<uid>).
struct FolderChoice {
  std::string folder;
  std::string passed_over;
};
FolderChoice choose_runtime_folder();
std::string runtime_folder();

// /tmp/vurna-<uid> of the user running.
std::string fallback_folder();
// /run/user/<uid>: the runtime folder the login manager makes, taken when
// $XDG_RUNTIME_DIR is unset.
std::string login_runtime_folder();

// Why a folder with these attributes may not hold the user's socket, or ""
// when it may.
std::string unsafe_folder_reason(const std::string& folder, const struct stat& st, uid_t uid);

// The folder's own name: trailing slashes would make lstat follow a link.
std::string without_trailing_slashes(std::string folder);

// Where the socket is in a folder.
std::string socket_path(const std::string& folder);

}  // namespace vurna::service
