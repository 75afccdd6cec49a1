// Small text and number helpers shared by the report core and its callers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vurna {

// 1-based position of the first occurrence of t in s, 0 when there is none.
// Exact, case-sensitive comparison.
int str_find(std::string_view s, std::string_view t);

// Removes leading and trailing space characters (only ' ').
inline std::string_view trim_blanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

// Whether s in ASCII upper case equals upper_word; other bytes (including
// UTF-8 sequences) are compared as they are.
bool equals_upper(std::string_view s, std::string_view upper_word);

}  // namespace vurna
