// vurna-bench-sink: the floor of the conversation benchmark. It listens
// where VURNA's conversation service would, answers OPEN and CLOSE as VURNA
// does, and does nothing with the lines in between but count them, so the
// time vurna-send takes against it is the time the bytes need to pass
// through the socket.
//
//   vurna-bench-sink CONVERSATIONS
//
// Serves that many conversations one after the other, then ends. The socket
// is made in $XDG_RUNTIME_DIR (which must not hold a running VURNA).
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wire/service_socket.h"

namespace {

bool send_all(int fd, const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    const ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

// One conversation: OK after the first line, then count lines until the
// stream ends with CLOSE, and answer with the count of lines between.
void serve(int fd) {
  std::vector<char> buf(1 << 16);
  long long lines = 0;
  bool opened = false;
  char tail[6] = {};  // the last bytes seen, to spot "CLOSE\n"
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    const char* p = buf.data();
    const char* end = p + n;
    for (const char* lf; (lf = static_cast<const char*>(std::memchr(p, '\n', end - p)));
         p = lf + 1) {
      ++lines;
      if (!opened) {
        opened = true;
        if (!send_all(fd, "OK\n")) return;
      }
    }
    for (ssize_t i = n >= 6 ? n - 6 : 0; i < n; ++i) {
      std::memmove(tail, tail + 1, 5);
      tail[5] = buf[static_cast<size_t>(i)];
    }
    if (std::memcmp(tail, "CLOSE\n", 6) == 0) {
      send_all(fd, "OK " + std::to_string(lines - 2) + "\n");
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long conversations = argc > 1 ? std::atol(argv[1]) : 1;
  vurna::service::Claim claim;
  if (claim.claim(vurna::service::runtime_folder()) != vurna::service::Claim::Result::Claimed) {
    std::fprintf(stderr, "vurna-bench-sink: %s\n", claim.message().c_str());
    return 1;
  }
  for (long k = 0; k < conversations; ++k) {
    const int fd = ::accept(claim.listen_fd(), nullptr, nullptr);
    if (fd < 0) {
      if (errno == EINTR) { --k; continue; }
      std::perror("vurna-bench-sink: accept");
      return 1;
    }
    serve(fd);
    ::close(fd);
  }
  return 0;
}
