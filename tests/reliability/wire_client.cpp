/*
 * Connects to the local socket on construction, then sends and reads answers with blocking calls.
 * send loops until every byte is taken. answer cuts lines out of buffer_, and fill tops that
 * buffer up. fill sets ended_ at end of stream or on a read error, and ended_by_server waits for
 * that flag.
 */
#include "tests/reliability/wire_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "wire/service_socket.h"

namespace vurna::test {

WireClient::WireClient(const std::string& socket_path) {
  fd_ = service::connect_to(socket_path);
  // errno is saved at once, because later calls may overwrite it.
  if (fd_ < 0) connect_errno_ = errno;
}

WireClient::~WireClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool WireClient::send(std::string_view bytes) {
  while (fd_ >= 0 && !bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the test process.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return fd_ >= 0;
}

bool WireClient::send_slowly(std::string_view bytes, milliseconds gap) {
  for (const char c : bytes) {
    if (!send(std::string_view(&c, 1))) return false;
    std::this_thread::sleep_for(gap);
  }
  return true;
}

bool WireClient::fill(milliseconds timeout) {
  if (fd_ < 0 || ended_) return false;
  pollfd p{fd_, POLLIN, 0};
  const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
  // A timeout or poll failure leaves ended_ unset, so a later call may still read.
  if (ready <= 0) return false;
  char buf[4096];
  const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
  if (n <= 0) {
    ended_ = true;
    return false;
  }
  buffer_.append(buf, static_cast<size_t>(n));
  return true;
}

std::optional<std::string> WireClient::answer(milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const size_t lf = buffer_.find('\n');
    if (lf != std::string::npos) {
      std::string line = buffer_.substr(0, lf);
      // Bytes after the LF stay in buffer_ for the next call.
      buffer_.erase(0, lf + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    // The time left is recomputed on each pass, so partial reads share one deadline: 100 ms with a
    // read after 30 ms leaves 70 ms.
    if (left.count() <= 0 || !fill(left)) return std::nullopt;
  }
}

bool WireClient::ended_by_server(milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ended_) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Data read here stays in buffer_ for answer; only ended_ or the deadline ends the loop.
    fill(left);
  }
  return true;
}

}  // namespace vurna::test
