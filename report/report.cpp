/*
 * Stores a preview report compactly. Each command becomes a 16-byte StoredItem whose two texts lie
 * inline or in the arena. Font names and font states are interned in tables that items reference
 * by index. Each RPT_ font call first updates the current state through font_index and restyle,
 * then adds its item, so that item already carries the state it sets. Pages are kept as a list of
 * first-item indexes, tags live in a side map flagged by a shape bit, and item() decodes a record
 * back into views of that storage.
 */
#include "report/report.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "report/number.h"
#include "report/text.h"

namespace vurna {

namespace {

// The shape of a stored item: bits 0-3 the kind, bit 4 tagged, bits 5-17
// and 18-30 the sizes of its two texts. A size field full of ones says the
// texts are long: their sizes then lead the texts in the arena.
constexpr uint32_t kKindMask = 0xF;
constexpr uint32_t kTaggedBit = 1u << 4;
constexpr int kSize1Shift = 5, kSize2Shift = 18;
// 13 bits hold sizes up to 8190. The all-ones value 8191 means the real sizes are stored in front
// of the texts in the arena.
constexpr uint32_t kSizeMask = 0x1FFF;
constexpr uint32_t kLongTexts = kSizeMask;
constexpr size_t kInRecord = 8;
static_assert(kItemKindCount <= 16, "the kind takes four bits");

// The text field holds a pointer as raw bytes, and memcpy reads it back without an unaligned or
// type-punned load.
const char* pointer_in(const char (&text)[8]) {
  const char* p;
  std::memcpy(&p, text, sizeof p);
  return p;
}

// memcpy is not given the data of an empty view, which may be null.
void copy_in(char* to, std::string_view a, std::string_view b) {
  if (!a.empty()) std::memcpy(to, a.data(), a.size());
  if (!b.empty()) std::memcpy(to + a.size(), b.data(), b.size());
}

}  // namespace

bool ReportItem::tagged() const { return !trim_blanks(tag).empty(); }

size_t Report::StyleHash::operator()(const Style& s) const {
  // Font takes bits 35 and up, the flags (at most 7) bits 32-34, and the size the low 32 bits, so
  // these fields do not overlap in the key.
  const uint64_t key = (uint64_t{s.font} << 35) ^ (uint64_t{s.flags} << 32) ^ static_cast<uint32_t>(s.size);
  return std::hash<uint64_t>{}(key);
}

Report::Report() { RPT_start(0, 0, {}); }

void Report::RPT_start(double X, double Y, std::string_view modo) {
  items_.clear();
  item_count_ = 0;
  // Page 1 starts at item 1 even with no items, so page_count() is never below 1.
  page_start_.assign(1, 1);
  memory_.clear();
  tags_.clear();
  font_names_.assign(1, "Arial");
  font_lookup_.clear();
  font_lookup_.emplace("Arial", 0);
  page_width_ = X;
  page_height_ = Y;
  orientation_.assign(modo);
  cur_font_ = 0;
  cur_font_size_ = 10;
  cur_font_size_whole_ = 10;
  cur_bold_ = cur_italic_ = cur_underline_ = false;
  // Style 0 must match the initial current state (font 0 = Arial, size 10, no flags) so that
  // restyle's comparison starts out right.
  styles_.assign(1, Style{0, 10, 0});
  style_lookup_.clear();
  style_lookup_.emplace(styles_[0], 0);
  cur_style_ = 0;
}

// The index of the current font state, added to the table when new.
void Report::restyle() {
  const Style now{cur_font_, cur_font_size_whole_,
                  static_cast<uint8_t>((cur_bold_ ? kBold : 0) | (cur_italic_ ? kItalic : 0) |
                                       (cur_underline_ ? kUnderline : 0))};
  // An unchanged state returns without hashing, which is the common case.
  if (styles_[cur_style_] == now) return;
  // emplace inserts only a new state, numbered with the next table index. Either way, it->second
  // is the index of that state.
  const auto [it, added] = style_lookup_.emplace(now, static_cast<uint32_t>(styles_.size()));
  if (added) styles_.push_back(now);
  cur_style_ = it->second;
}

bool Report::landscape() const { return equals_upper(orientation_, "HORIZONTAL"); }

uint32_t Report::font_index(std::string_view name) {
  if (name == font_names_[cur_font_]) return cur_font_;
  const std::string key(name);
  const auto it = font_lookup_.find(key);
  if (it != font_lookup_.end()) return it->second;
  const auto index = static_cast<uint32_t>(font_names_.size());
  font_names_.push_back(key);
  font_lookup_.emplace(key, index);
  return index;
}

void Report::add(ItemKind kind, std::string_view arg1, std::string_view arg2) {
  StoredItem r{};
  r.style = cur_style_;
  const size_t both = arg1.size() + arg2.size();
  uint32_t size1 = size32(arg1.size()), size2 = size32(arg2.size());
  // Example: texts "AB" and "12345" (7 bytes together) are stored in the record. Texts of 10 bytes
  // go to the arena with a pointer. A text of 8191 bytes or more takes the long form.
  if (both <= kInRecord) {
    copy_in(r.text, arg1, arg2);
  } else if (size1 < kLongTexts && size2 < kLongTexts) {
    char* run = memory_.bytes(both);
    copy_in(run, arg1, arg2);
    std::memcpy(r.text, &run, sizeof run);
  } else {
    char* run = memory_.bytes(8 + both);
    std::memcpy(run, &size1, 4);
    std::memcpy(run + 4, &size2, 4);
    copy_in(run + 8, arg1, arg2);
    std::memcpy(r.text, &run, sizeof run);
    // Both fields get the marker, although item() checks only size1.
    size1 = size2 = kLongTexts;
  }
  r.shape = static_cast<uint32_t>(kind) | (size1 << kSize1Shift) | (size2 << kSize2Shift);
  items_.push_back(r, memory_);
  ++item_count_;
}

void Report::RPT_print(std::string_view s) { add(ItemKind::Print, s, {}); }
void Report::RPT_printat(std::string_view X, std::string_view s) { add(ItemKind::PrintAt, s, X); }
void Report::RPT_printto(std::string_view X, std::string_view s) { add(ItemKind::PrintTo, s, X); }
void Report::RPT_gotoxy(std::string_view X, std::string_view Y) { add(ItemKind::GotoXY, X, Y); }
void Report::RPT_skip(std::string_view n) { add(ItemKind::Skip, n, {}); }
void Report::RPT_line(std::string_view X, std::string_view Y) { add(ItemKind::Line, X, Y); }
void Report::RPT_linewidth(std::string_view n) { add(ItemKind::LineWidth, n, {}); }
void Report::RPT_box(std::string_view x1, std::string_view y1) { add(ItemKind::Box, x1, y1); }
void Report::RPT_picture(std::string_view s) { add(ItemKind::Picture, s, {}); }

void Report::RPT_font(std::string_view f) {
  cur_font_ = font_index(f);
  restyle();
  add(ItemKind::Font, f, {});
}

void Report::RPT_size(std::string_view n) {
  cur_font_size_ = real_value(n);
  cur_font_size_whole_ = round_half_even_i32(cur_font_size_);
  restyle();
  add(ItemKind::Size, n, {});
}

void Report::RPT_bold(std::string_view m) {
  cur_bold_ = equals_upper(m, "ON");
  restyle();
  add(ItemKind::Bold, m, {});
}

void Report::RPT_italic(std::string_view m) {
  cur_italic_ = equals_upper(m, "ON");
  restyle();
  add(ItemKind::Italic, m, {});
}

void Report::RPT_underline(std::string_view m) {
  cur_underline_ = equals_upper(m, "ON");
  restyle();
  add(ItemKind::Underline, m, {});
}

void Report::RPT_page() {
  add(ItemKind::Page, {}, {});
  // The PAGE item closes its page, and the next item starts the new one. Example: items 1-3
  // followed by PAGE as item 4 give page_start {1, 5}.
  page_start_.push_back(item_count_ + 1);
}

void Report::RPT_tag(std::string_view t) {
  // A tag belongs to the latest item. Before any item exists, it is dropped.
  if (item_count_ <= 0) return;
  StoredItem& it = stored(item_count_);
  // Tagging the same item again replaces its tag.
  tags_[item_count_].assign(t);
  it.shape |= kTaggedBit;
}

void Report::PVW_inierror() { errors_.clear(); }

void Report::PVW_adderror(std::string_view l, std::string_view i) { errors_.add(l, i); }

std::string Report::PVW_inferror(int32_t i) const {
  if (i < 1 || i > error_count()) return {};
  return std::string(error(i).message);
}

int32_t Report::page_of(int32_t i) const {
  // The count of page starts not above i is i's page. Example: with {1, 5}, item 4 (the PAGE item)
  // is on page 1 and item 5 is on page 2.
  return static_cast<int32_t>(std::upper_bound(page_start_.begin(), page_start_.end(), i) -
                              page_start_.begin());
}

ReportItem Report::item(int32_t i) const {
  const StoredItem& s = stored(i);
  const Style& style = styles_[s.style];
  ReportItem r{};
  r.kind = static_cast<ItemKind>(s.shape & kKindMask);
  r.page = page_of(i);
  const uint32_t size1 = (s.shape >> kSize1Shift) & kSizeMask;
  const uint32_t size2 = (s.shape >> kSize2Shift) & kSizeMask;
  if (size1 == kLongTexts) {
    const char* run = pointer_in(s.text);
    uint32_t n1, n2;
    std::memcpy(&n1, run, 4);
    std::memcpy(&n2, run + 4, 4);
    r.arg1 = {run + 8, n1};
    r.arg2 = {run + 8 + n1, n2};
  } else {
    // This is the same test add used, so it tells inline bytes from a pointer.
    const char* run = size1 + size2 <= kInRecord ? s.text : pointer_in(s.text);
    r.arg1 = {run, size1};
    r.arg2 = {run + size1, size2};
  }
  // Only tagged items have a map entry, so the lookup is guarded by the bit.
  if (s.shape & kTaggedBit) r.tag = tags_.at(i);
  r.font_name = font_names_[style.font];
  // This is the whole, rounded size the style was keyed on, not the fractional cur_font_size_.
  r.font_size = style.size;
  r.bold = style.flags & kBold;
  r.italic = style.flags & kItalic;
  r.underline = style.flags & kUnderline;
  return r;
}

size_t Report::storage_bytes() const {
  return memory_.bytes_reserved() + items_.index_bytes() + page_start_.capacity() * sizeof(int32_t);
}

}  // namespace vurna
