/*
 * Prints the message after a "vurna-send: " prefix and passes the status back.
 */
#include "tools/send_status.h"

#include <cstdio>

namespace vurna::send {

int fail(int status, const char* message) {
  std::fprintf(stderr, "vurna-send: %s\n", message);
  return status;
}

}  // namespace vurna::send
