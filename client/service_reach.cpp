#include "service_reach.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/wire_format.h"

namespace vurna::client {

namespace {

std::string octal_mode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The folder's own name: trailing slashes would make lstat follow a link.
std::string without_trailing_slashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

Reach failure(vurna_status status, std::string message) {
  Reach r;
  r.status = status;
  r.message = std::move(message);
  return r;
}

Reach check_folder(const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    return failure(VURNA_NO_SERVER, "no VURNA server is running (the runtime folder " + folder +
                                        ": " + std::strerror(errno) + ")");
  }
  const std::string reason = unsafe_folder_reason(folder, st, ::getuid());
  if (!reason.empty()) return failure(VURNA_UNSAFE, "refused to send: " + reason);
  return {};
}

Reach connect_socket(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path)
    return failure(VURNA_NO_SERVER, "the socket path " + path + " is too long");
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return failure(VURNA_SYSTEM, std::string("cannot make a socket: ") + std::strerror(errno));
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    const int e = errno;
    ::close(fd);
    return failure(VURNA_NO_SERVER,
                   "no VURNA server is running (" + path + ": " + std::strerror(e) + ")");
  }
  Reach r;
  r.fd = fd;
  return r;
}

Reach check_peer(Reach connected, const std::string& path) {
  ucred cred{};
  socklen_t len = sizeof cred;
  std::string reason;
  if (::getsockopt(connected.fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
    reason = std::string("cannot learn which user serves ") + path + ": " + std::strerror(errno);
  else if (cred.uid != ::getuid())
    reason = "the server on " + path + " runs as user " + std::to_string(cred.uid) +
             ", not as this user (" + std::to_string(::getuid()) + ")";
  if (reason.empty()) return connected;
  ::close(connected.fd);
  return failure(VURNA_UNSAFE, "refused to send: " + reason);
}

}  // namespace

FolderChoice choose_runtime_folder() {
  const std::string fallback = "/tmp/vurna-" + std::to_string(::getuid());
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg == nullptr || *xdg == '\0') return {fallback, ""};
  const std::string folder = without_trailing_slashes(xdg);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0)
    return {fallback, "the runtime folder " + folder + ": " + std::strerror(errno)};
  std::string reason = unsafe_folder_reason(folder, st, ::getuid());
  if (reason.empty()) return {folder, ""};
  return {fallback, std::move(reason)};
}

std::string unsafe_folder_reason(const std::string& folder, const struct stat& st, uid_t uid) {
  if (S_ISLNK(st.st_mode)) return "the runtime folder " + folder + " is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return "the runtime folder " + folder + " is not a folder";
  if (st.st_uid != uid)
    return "the runtime folder " + folder + " belongs to user " + std::to_string(st.st_uid) +
           ", not to this user (" + std::to_string(uid) + ")";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return "the runtime folder " + folder + " can be written by others (mode " +
           octal_mode(st.st_mode) + ")";
  return "";
}

Reach reach_service(const std::string& given_folder) {
  const std::string folder = without_trailing_slashes(given_folder);
  Reach r = check_folder(folder);
  if (r.status != VURNA_OK) return r;
  const std::string path = folder + "/" + std::string(wire::kServiceName);
  r = connect_socket(path);
  if (r.status != VURNA_OK) return r;
  return check_peer(std::move(r), path);
}

}  // namespace vurna::client
