// A socket served by another user: a child process that becomes the
// unprivileged user nobody, listens, and counts the bytes its first caller
// sends. Its socket is then moved to the path a test names, so that it
// sits in a folder of the test's own user. Only as root.
#pragma once

#include <string>
#include <sys/types.h>

#include "tests/support/other_user.h"

namespace vurna::test {


class ForeignListener {
 public:
  // Listens as nobody and moves the socket to socket_path.
  explicit ForeignListener(const std::string& socket_path);
  ~ForeignListener();
  ForeignListener(const ForeignListener&) = delete;
  ForeignListener& operator=(const ForeignListener&) = delete;

  bool ready() const { return ready_; }
  // The bytes the first caller sent before it hung up; -1 when nobody
  // called. Call once, after the caller has gone.
  long long bytes_received();

 private:
  pid_t pid_ = -1;
  int report_fd_ = -1;
  bool ready_ = false;
};

}  // namespace vurna::test
