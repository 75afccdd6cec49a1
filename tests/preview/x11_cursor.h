// The X server's current pointer picture, asked of the server (XFixes).
// Kept apart from Qt's headers, whose names the X headers' macros clash with.
#pragma once

#include <cstdint>
#include <vector>

namespace vurna::test {

struct ServerPointer {
  int width = 0, height = 0;
  int xhot = 0, yhot = 0;        // where a click lands, in the picture's pixels
  std::vector<uint32_t> argb;    // premultiplied, row by row
};

// display: the X connection (a Display*). False when the server cannot say.
bool has_xfixes(void* display);
bool server_pointer(void* display, ServerPointer& out);

}  // namespace vurna::test
