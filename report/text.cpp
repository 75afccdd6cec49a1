/*
 * Finds a substring's 1-based position, with 0 meaning it is absent, and compares text with an
 * upper-case word. Only ASCII a–z are folded, so all other bytes, UTF-8 included, must match
 * exactly.
 */
#include "report/text.h"

namespace vurna {

int str_find(std::string_view s, std::string_view t) {
  const auto pos = s.find(t);
  if (pos == std::string_view::npos) return 0;
  return static_cast<int>(pos) + 1;
}

static char upper_ascii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equals_upper(std::string_view s, std::string_view upper_word) {
  if (s.size() != upper_word.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (upper_ascii(s[i]) != upper_word[i]) return false;
  return true;
}

}  // namespace vurna
