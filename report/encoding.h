// The text rule that report files and the conversation wire share.
//
// Lines: CR LF, LF alone and CR alone each end a line; a last line needs no
// end. CR CR LF is therefore a line end followed by an empty line.
//
// Characters, decided line by line: a line that is valid UTF-8 is UTF-8,
// any other line is Windows-1252. A byte-order mark at the start of a line
// is dropped. A file that starts with a UTF-16 byte-order mark (FF FE or
// FE FF) is UTF-16 throughout and is turned into UTF-8 before its lines are
// cut; a mark at the start of any of its lines is dropped there too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vurna {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool is_valid_utf8(std::string_view bytes);

// One line's bytes (without its line end) as UTF-8, by the rule above.
std::string decode_line(std::string_view bytes);
// Whether decode_line gives the bytes back unchanged.
bool line_is_plain_utf8(std::string_view bytes);

// A file's bytes as UTF-8: UTF-16 when they start with a UTF-16 mark,
// otherwise decode_report_bytes. Line ends are kept as they are.
std::string decode_report_text(std::string_view bytes);
// Whether decode_report_text would change the bytes: false for UTF-8
// without any mark, the common case.
bool text_needs_decoding(std::string_view bytes);
// 8-bit text as UTF-8, every line decoded on its own by the rule above
// (no UTF-16: for lines that have been cut already, as a client sends).
std::string decode_report_bytes(std::string_view bytes);

// Where the line that starts at pos ends, and where the next one starts.
struct LineBounds {
  size_t end;   // one past the line's last character
  size_t next;  // first byte after its line end
};
// The line end is found with memchr-speed scanning; for a last line without
// an end, end == next == text.size().
LineBounds line_at(std::string_view text, size_t pos);

// Calls f(line) for every line of text, without its line end; f returns
// false to stop.
template <typename F>
void for_each_line(std::string_view text, F&& f) {
  size_t pos = 0;
  while (pos < text.size()) {
    const LineBounds b = line_at(text, pos);
    if (!f(text.substr(pos, b.end - pos))) return;
    pos = b.next;
  }
}

}  // namespace vurna
