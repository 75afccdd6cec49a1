/*
 * Turns a runtime folder into a connected, checked socket in three steps, stopping at the first
 * failure. First the folder is lstat'ed and judged by the wire module's folder rule. Then its
 * socket is connected within the time-out. Last, the peer's user is checked. Each step returns a
 * Reach whose fd stays -1 until the connect step sets it, and a failure carries a status and a
 * one-line message for vurna_error(). Only check_peer holds an open socket it refuses, and it
 * closes it, so a failed Reach never carries an open descriptor.
 */
#include "client/service_reach.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "wire/runtime_folder.h"
#include "wire/service_socket.h"

namespace vurna::client {

namespace {

Reach failure(vurna_status status, std::string message) {
  Reach r;
  r.status = status;
  r.message = std::move(message);
  return r;
}

Reach check_folder(const std::string& folder) {
  struct stat st {};
  // lstat does not follow a symbolic link, so a link put in place of the folder is judged as the
  // link itself. A folder that cannot be examined at all is reported as no server running.
  if (::lstat(folder.c_str(), &st) != 0) {
    return failure(VURNA_NO_SERVER, "no VURNA server is running (the runtime folder " + folder +
                                        ": " + std::strerror(errno) + ")");
  }
  const std::string reason = service::unsafe_folder_reason(folder, st, ::getuid());
  if (!reason.empty()) return failure(VURNA_UNSAFE, "refused to send: " + reason);
  return {};
}

Reach connect_socket(const std::string& path, int timeout_ms) {
  const int fd = service::connect_to(path, timeout_ms);
  if (fd >= 0) {
    Reach r;
    r.fd = fd;
    return r;
  }
  // errno is copied before any string is built, since building the message may change it. Only
  // resource errors become VURNA_SYSTEM; every other failure reads as no server.
  const int e = errno;
  if (e == ENAMETOOLONG) return failure(VURNA_NO_SERVER, "the socket path " + path + " is too long");
  if (e == ETIMEDOUT)
    return failure(VURNA_TIMEOUT, "the server on " + path + " did not take the connection within " +
                                      timeout_text(timeout_ms));
  if (e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM)
    return failure(VURNA_SYSTEM, std::string("cannot make a socket: ") + std::strerror(e));
  return failure(VURNA_NO_SERVER, "no VURNA server is running (" + path + ": " + std::strerror(e) + ")");
}

Reach check_peer(Reach connected, const std::string& path) {
  const std::string reason = service::peer_user_problem(connected.fd, "the server on " + path);
  if (reason.empty()) return connected;
  ::close(connected.fd);
  return failure(VURNA_UNSAFE, "refused to send: " + reason);
}

}  // namespace

// Whole seconds print bare, otherwise three millisecond digits follow the point: 2000 gives "2 s",
// 250 gives "0.250 s", 1500 gives "1.500 s".
std::string timeout_text(int timeout_ms) {
  if (timeout_ms % 1000 == 0) return std::to_string(timeout_ms / 1000) + " s";
  return std::to_string(timeout_ms / 1000) + "." + std::to_string(timeout_ms % 1000 / 100) +
         std::to_string(timeout_ms % 100 / 10) + std::to_string(timeout_ms % 10) + " s";
}

Reach reach_service(const std::string& given_folder, int timeout_ms) {
  // Trailing slashes are dropped first, so the folder checked and the folder the socket path is
  // built from are the same string.
  const std::string folder = service::without_trailing_slashes(given_folder);
  Reach r = check_folder(folder);
  if (r.status != VURNA_OK) return r;
  const std::string path = service::socket_path(folder);
  r = connect_socket(path, timeout_ms);
  if (r.status != VURNA_OK) return r;
  return check_peer(std::move(r), path);
}

}  // namespace vurna::client
