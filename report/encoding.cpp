/*
 * Turns report bytes into UTF-8. A leading UTF-16 mark sends the whole text through utf16_to_utf8.
 * Otherwise decode_report_bytes returns valid unmarked UTF-8 as it is, and any other input is cut
 * with line_at so that each line is decoded alone, with its line-end bytes kept. A line loses a
 * leading UTF-8 mark, then stays as it is if it is valid UTF-8 or is read as Windows-1252.
 * append_utf8 is the one encoder for both paths, and is_valid_utf8 is the shared test behind the
 * fast path, text_needs_decoding and line_is_plain_utf8.
 */
#include "report/encoding.h"

#include <cstdint>
#include <cstring>

#include "report/line_splitter.h"

namespace vurna {

namespace {

// Code points of Windows-1252's 0x80..0x9F; the five unassigned bytes map
// to the C1 control of the same number.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

// Chooses the byte count from the code point's range; e.g. U+20AC is at least 0x800 and below
// 0x10000, so it becomes the three bytes E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Only one mark at the very start is removed; a mark further into the line stays.
std::string_view without_bom(std::string_view line) {
  if (line.substr(0, kUtf8Bom.size()) == kUtf8Bom) line.remove_prefix(kUtf8Bom.size());
  return line;
}

// Bytes 0xA0..0xFF keep their own value as the code point; e.g. 0xE9 becomes C3 A9.
void append_cp1252(std::string& out, std::string_view bytes) {
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) out += ch;
    else if (c < 0xA0) append_utf8(out, kCp1252High[c - 0x80]);
    else append_utf8(out, c);
  }
}

// The choice covers the whole line: one invalid byte sends every byte of it through Windows-1252.
void append_decoded_line(std::string& out, std::string_view bytes) {
  bytes = without_bom(bytes);
  if (is_valid_utf8(bytes)) out.append(bytes);
  else append_cp1252(out, bytes);
}

enum class Utf16 { None, Little, Big };

// Fewer than two bytes can hold no mark.
Utf16 utf16_mark(std::string_view bytes) {
  if (bytes.size() < 2) return Utf16::None;
  const auto a = static_cast<unsigned char>(bytes[0]), b = static_cast<unsigned char>(bytes[1]);
  if (a == 0xFF && b == 0xFE) return Utf16::Little;
  if (a == 0xFE && b == 0xFF) return Utf16::Big;
  return Utf16::None;
}

// UTF-16 text after its mark; an unpaired surrogate or an odd last byte
// becomes U+FFFD, a mark at the start of a line is dropped.
std::string utf16_to_utf8(std::string_view bytes, Utf16 order) {
  std::string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t units = bytes.size() / 2;
  // Builds code unit k from its two bytes in the order the mark gave.
  auto unit = [&](size_t k) -> char32_t {
    const unsigned char lo = p[2 * k + (order == Utf16::Little ? 0 : 1)];
    const unsigned char hi = p[2 * k + (order == Utf16::Little ? 1 : 0)];
    return static_cast<char32_t>(hi << 8 | lo);
  };
  bool line_start = true;  // a mark here is dropped, as in 8-bit text
  for (size_t k = 0; k < units; ++k) {
    const char32_t u = unit(k);
    const bool at_start = line_start;
    // Set from the current unit, so that the unit after a CR or LF counts as the start of a line.
    line_start = u == '\r' || u == '\n';
    if (u == 0xFEFF && at_start) continue;
    // A high surrogate followed by a low one forms one code point; e.g. D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
      const char32_t v = unit(k + 1);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++k;
        continue;
      }
    }
    // A lone surrogate, including a high one in the last unit, becomes U+FFFD.
    append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
  }
  if (bytes.size() % 2 != 0) append_utf8(out, kReplacement);
  return out;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    // fast path over ASCII, eight bytes at a time
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    const unsigned char c = p[i];
    if (c < 0x80) { ++i; continue; }
    size_t len;
    char32_t cp;
    // C0, C1 and F5..FF are refused as lead bytes; C0 and C1 could only start overlong two-byte
    // forms.
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else return false;
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Refuses overlong forms, values past U+10FFFF and surrogates; e.g. E0 80 80 decodes to 0,
    // below 0x800, so it fails.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

bool line_is_plain_utf8(std::string_view bytes) {
  // A marked line is not plain because decode_line would drop its mark.
  return bytes.substr(0, kUtf8Bom.size()) != kUtf8Bom && is_valid_utf8(bytes);
}

std::string decode_line(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_decoded_line(out, bytes);
  return out;
}

size_t find_line_end(std::string_view s) {
  const char* p = s.data();
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i)
    if (p[i] == '\n' || p[i] == '\r') return i;
  return std::string_view::npos;
}

// E.g. "a\r\nb" at pos 0 gives end 1 and next 3.
LineBounds line_at(std::string_view text, size_t pos) {
  const size_t rel = find_line_end(text.substr(pos));
  if (rel == std::string_view::npos) return {text.size(), text.size()};
  const size_t end = pos + rel;
  size_t next = end + 1;
  if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  return {end, next};
}

// A mark anywhere counts, because decoding drops marks at the start of any line.
bool text_needs_decoding(std::string_view bytes) {
  return utf16_mark(bytes) != Utf16::None || bytes.find(kUtf8Bom) != std::string_view::npos ||
         !is_valid_utf8(bytes);
}

std::string decode_report_text(std::string_view bytes) {
  if (const Utf16 order = utf16_mark(bytes); order != Utf16::None)
    return utf16_to_utf8(bytes.substr(2), order);
  return decode_report_bytes(bytes);
}

std::string decode_report_bytes(std::string_view bytes) {
  // The common case, UTF-8 without any mark, needs no line by line pass.
  if (bytes.find(kUtf8Bom) == std::string_view::npos && is_valid_utf8(bytes))
    return std::string(bytes);
  std::string out;
  // The extra eighth leaves room for Windows-1252 bytes, which grow to two or three bytes each.
  out.reserve(bytes.size() + bytes.size() / 8);
  size_t pos = 0;
  while (pos < bytes.size()) {
    const LineBounds b = line_at(bytes, pos);
    append_decoded_line(out, bytes.substr(pos, b.end - pos));
    out.append(bytes.substr(b.end, b.next - b.end));
    pos = b.next;
  }
  return out;
}

}  // namespace vurna
