// SKIP on the sheet and on the printer: n + 1 empty lines, none for a
// negative n.
#pragma once

#include <cstdint>

#include "output/drawing_surface.h"

namespace vurna {

// An empty line draws nothing and only moves the position down one line of
// the current font. The first lines are printed one by one, as any page
// needs; past kSteppedLines the rest move the position in one step, so that
// no count can make drawing cost more than a page of lines.
inline constexpr int64_t kSteppedLines = 256;

void skip_lines(DrawingTarget& target, int64_t n);

}  // namespace vurna
