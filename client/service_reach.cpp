#include "service_reach.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "wire/runtime_folder.h"

namespace vurna::client {

using service::unsafe_folder_reason;
using service::without_trailing_slashes;

namespace {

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

Reach reach_service(const std::string& given_folder) {
  const std::string folder = without_trailing_slashes(given_folder);
  Reach r = check_folder(folder);
  if (r.status != VURNA_OK) return r;
  const std::string path = service::socket_path(folder);
  r = connect_socket(path);
  if (r.status != VURNA_OK) return r;
  return check_peer(std::move(r), path);
}

}  // namespace vurna::client
