#include "report/report.h"

#include <new>
#include <type_traits>
#include <utility>

#include "report/number.h"
#include "report/text.h"

namespace vurna {

bool ReportItem::tagged() const { return !trim_blanks(tag).empty(); }

Report::Report() {
  page_start_.push_back(1);
  font_names_.emplace_back("Arial");
  font_lookup_.emplace("Arial", 0);
}

void Report::RPT_start(double X, double Y, std::string_view modo) {
  blocks_.clear();
  item_count_ = 0;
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
  static_assert(std::is_trivially_destructible_v<StoredItem>, "the arena never destroys items");
  const int32_t index = item_count_ + 1;
  const auto k = static_cast<uint32_t>(index - 1);
  if ((k >> kBlockShift) >= blocks_.size())
    blocks_.push_back(static_cast<StoredItem*>(memory_.allocate(kBlockItems * sizeof(StoredItem))));
  const auto flags = static_cast<uint8_t>((cur_bold_ ? kBold : 0) | (cur_italic_ ? kItalic : 0) |
                                          (cur_underline_ ? kUnderline : 0));
  new (&blocks_[k >> kBlockShift][k & (kBlockItems - 1)])
      StoredItem{CompactText(arg1, memory_), CompactText(arg2, memory_), page_count(),
                 cur_font_size_whole_, cur_font_, kind, flags};
  item_count_ = index;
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
  add(ItemKind::Font, f, {});
}

void Report::RPT_size(std::string_view n) {
  cur_font_size_ = real_value(n);
  cur_font_size_whole_ = round_half_even_i32(cur_font_size_);
  add(ItemKind::Size, n, {});
}

void Report::RPT_bold(std::string_view m) {
  cur_bold_ = equals_upper(m, "ON");
  add(ItemKind::Bold, m, {});
}

void Report::RPT_italic(std::string_view m) {
  cur_italic_ = equals_upper(m, "ON");
  add(ItemKind::Italic, m, {});
}

void Report::RPT_underline(std::string_view m) {
  cur_underline_ = equals_upper(m, "ON");
  add(ItemKind::Underline, m, {});
}

void Report::RPT_page() {
  add(ItemKind::Page, {}, {});
  page_start_.push_back(item_count_ + 1);
}

void Report::RPT_tag(std::string_view t) {
  if (item_count_ <= 0) return;
  StoredItem& it = stored(item_count_);
  tags_[item_count_].assign(t);
  it.flags = static_cast<uint8_t>(it.flags | kTagged);
}

void Report::PVW_inierror() { errors_.clear(); }

void Report::PVW_adderror(std::string l, std::string_view i) {
  errors_.push_back(ErrorEntry{std::move(l), std::string(i)});
}

std::string Report::PVW_inferror(int32_t i) const {
  if (i < 1 || i > error_count()) return {};
  return errors_[static_cast<size_t>(i - 1)].message;
}

ReportItem Report::item(int32_t i) const {
  const StoredItem& s = stored(i);
  ReportItem r{};
  r.kind = s.kind;
  r.page = s.page;
  r.arg1 = s.arg1.view();
  r.arg2 = s.arg2.view();
  if (s.flags & kTagged) r.tag = tags_.at(i);
  r.font_name = font_names_[s.font];
  r.font_size = s.font_size;
  r.bold = s.flags & kBold;
  r.italic = s.flags & kItalic;
  r.underline = s.flags & kUnderline;
  return r;
}

size_t Report::storage_bytes() const {
  return memory_.bytes_reserved() + page_start_.capacity() * sizeof(int32_t);
}

}  // namespace vurna
