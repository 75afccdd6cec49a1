#include "preview/match_marker.h"

#include <algorithm>

namespace vurna {

void MatchMarker::print_line(std::string_view text) {
  placed_.push_back({text.data(), text.size(), sheet_.current_x(), sheet_.current_y()});
  if (!area_.found && !text.empty() && text.data() == text_.data() &&
      text.size() == text_.size()) {
    const size_t off = std::min(static_cast<size_t>(std::max(offset_, 0)), text.size());
    const std::string_view piece = text.substr(off, static_cast<size_t>(std::max(length_, 0)));
    area_.found = true;
    area_.x = sheet_.current_x() + sheet_.text_width(text.substr(0, off));
    area_.y = sheet_.current_y();
    area_.width = sheet_.text_width(piece);
    area_.height = sheet_.text_height(piece.empty() ? text : piece);
  }
  sheet_.print_line(text);
}

}  // namespace vurna
