/*
 * Forwards every call to the sheet. print_line also records each text's address, size and start
 * point, and measures the wanted pieces. Pieces are matched by the address of their text, so only
 * the buffer the report holds matches.
 */
#include "preview/match_marker.h"

#include <algorithm>

namespace vurna {

MatchMarker::MatchMarker(DrawingSurface& sheet, std::vector<WantedMark> wanted)
    : sheet_(sheet), wanted_(std::move(wanted)), areas_(wanted_.size()) {
  // Empty texts are never indexed, so they are never found.
  for (size_t i = 0; i < wanted_.size(); ++i)
    if (!wanted_[i].text.empty()) by_text_.emplace(wanted_[i].text.data(), i);
}

void MatchMarker::print_line(std::string_view text) {
  placed_.push_back({text.data(), text.size(), sheet_.current_x(), sheet_.current_y()});
  if (!text.empty()) {
    const auto [first, last] = by_text_.equal_range(text.data());
    for (auto it = first; it != last; ++it) {
      const WantedMark& w = wanted_[it->second];
      MarkedArea& area = areas_[it->second];
      // Only the first draw counts, and only when the byte count matches too.
      if (area.found || w.text.size() != text.size()) continue;
      // The offset is clamped into the text: offset 7 in 5 bytes gives an empty piece of width 0,
      // measured as tall as the whole text.
      const size_t off = std::min(static_cast<size_t>(std::max(w.offset, 0)), text.size());
      const std::string_view piece = text.substr(off, static_cast<size_t>(std::max(w.length, 0)));
      area.found = true;
      area.x = sheet_.current_x() + sheet_.text_width(text.substr(0, off));
      area.y = sheet_.current_y();
      area.width = sheet_.text_width(piece);
      area.height = sheet_.text_height(piece.empty() ? text : piece);
    }
  }
  // The positions above are read before the line is passed on, so they are where it starts.
  sheet_.print_line(text);
}

}  // namespace vurna
