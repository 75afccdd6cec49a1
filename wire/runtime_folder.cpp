/*
 * Chooses the runtime folder that holds the service socket and judges whether a folder may hold
 * it. choose_runtime_folder takes $XDG_RUNTIME_DIR with trailing slashes stripped or, when it is
 * unset or empty, /run/user/<uid>. Each candidate is lstat'ed and judged by unsafe_folder_reason,
 * and an unfit one gives way to /tmp/vurna-<uid>, with the reason kept in passed_over. socket_path
 * joins a chosen folder with the service name.
 */
#include "wire/runtime_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include "wire/wire_format.h"

namespace vurna::service {

namespace {

// Keeps only the permission, setuid, setgid and sticky bits, as four octal digits: mode 040775
// gives "0775".
std::string octal_mode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// "user NAME" (or "user UID" when the name is unknown).
std::string user_name(uid_t uid) {
  // Any failure, whether a missing entry or a buffer too small for the entry, falls back to the
  // numeric id.
  passwd pw{};
  passwd* found = nullptr;
  char buf[1024];
  if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found != nullptr && pw.pw_name != nullptr)
    return std::string("user ") + pw.pw_name;
  return "user " + std::to_string(uid);
}

}  // namespace

std::string fallback_folder() { return "/tmp/vurna-" + std::to_string(::getuid()); }

std::string login_runtime_folder() { return "/run/user/" + std::to_string(::getuid()); }

// Stops at one character so that "/" stays "/"; "/run/user/1000//" becomes "/run/user/1000".
std::string without_trailing_slashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

namespace {

// Why the folder may not hold the socket, or "" when it may.
std::string unfit_reason(const std::string& folder) {
  // lstat rather than stat, so a symbolic link is judged as a link and not by its target; a
  // missing folder gives the strerror text.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0)
    return "the runtime folder " + folder + ": " + std::strerror(errno);
  return unsafe_folder_reason(folder, st, ::getuid());
}

}  // namespace

FolderChoice choose_runtime_folder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  // An empty XDG_RUNTIME_DIR counts as unset.
  if (xdg == nullptr || *xdg == '\0') {
    const std::string login = login_runtime_folder();
    const std::string reason = unfit_reason(login);
    if (reason.empty()) return {login, ""};
    return {fallback_folder(), "XDG_RUNTIME_DIR is unset and " + reason};
  }
  const std::string folder = without_trailing_slashes(xdg);
  std::string reason = unfit_reason(folder);
  if (reason.empty()) return {folder, ""};
  return {fallback_folder(), std::move(reason)};
}

// The reason for passing a folder over is dropped here.
std::string runtime_folder() { return choose_runtime_folder().folder; }

// The checks run in order, link, not a folder, owner, then group or other write, and the first
// that fails gives the reason. Only an owner mismatch on the user's own /tmp/vurna-<uid> adds who
// made it and what to do.
std::string unsafe_folder_reason(const std::string& folder, const struct stat& st, uid_t uid) {
  if (S_ISLNK(st.st_mode)) return "the runtime folder " + folder + " is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return "the runtime folder " + folder + " is not a folder";
  if (st.st_uid != uid) {
    std::string why = "the runtime folder " + folder + " belongs to user " + std::to_string(st.st_uid) +
                      ", not to this user (" + std::to_string(uid) + ")";
    // Anyone may make it in /tmp before the user does.
    if (folder == "/tmp/vurna-" + std::to_string(uid))
      why += ": " + user_name(st.st_uid) +
             " made it first; have that user or the administrator remove it, or set "
             "XDG_RUNTIME_DIR to a folder of your own with mode 0700";
    return why;
  }
  // Mode 0770 or 0757 fails; 0755 and 0700 pass, since read and search bits for others are not
  // checked.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return "the runtime folder " + folder + " can be written by others (mode " +
           octal_mode(st.st_mode) + ")";
  return "";
}

std::string socket_path(const std::string& folder) {
  return folder + "/" + std::string(wire::kServiceName);
}

}  // namespace vurna::service
