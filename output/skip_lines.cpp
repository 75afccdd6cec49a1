/*
 * Moves down n + 1 lines on a drawing target, printing the first lines and jumping over the rest.
 */
#include "output/skip_lines.h"

#include <algorithm>

namespace vurna {

void skip_lines(DrawingTarget& target, int64_t n) {
  if (n < 0) return;
  const int64_t lines = n + 1;
  const int64_t stepped = std::min(lines, kSteppedLines);
  for (int64_t k = 0; k < stepped; ++k) target.print_line({});
  if (lines == stepped) return;
  // For n = 1000, 256 lines are printed, then 745 line heights are added.
  const double rest = static_cast<double>(lines - stepped) * target.text_height({});
  target.set_current_y(target.current_y() + rest);
}

}  // namespace vurna
