// A blocking client of the conversation service on a plain local socket,
// as a client program in any language would write one. It uses no Qt, so
// it can run on threads of its own while the test's event loop serves.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vurna::test {

using std::chrono::milliseconds;

class WireClient {
 public:
  // Connects at once; connected() and connect_error() tell how it went.
  explicit WireClient(const std::string& socket_path);
  ~WireClient();
  WireClient(const WireClient&) = delete;
  WireClient& operator=(const WireClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  int connect_error() const { return connect_errno_; }

  // Sends all bytes; false when the server has stopped taking them.
  bool send(std::string_view bytes);
  // Sends the bytes one at a time with a pause after each.
  bool send_slowly(std::string_view bytes, milliseconds gap);
  // The next answer line without its LF; nothing when the connection ended
  // or the time ran out first.
  std::optional<std::string> answer(milliseconds timeout = milliseconds(30000));
  // Whether the server ends the connection (after any answers) in time.
  bool ended_by_server(milliseconds timeout = milliseconds(30000));

 private:
  // Reads what is there into buffer_; false at the end or on timeout.
  bool fill(milliseconds timeout);

  int fd_ = -1;
  int connect_errno_ = 0;
  bool ended_ = false;
  std::string buffer_;
};

}  // namespace vurna::test
