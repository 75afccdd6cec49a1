// The report of one preview window: its items grouped into pages, the font
// state that new items inherit, the page set-up and the rejected commands.
//
// Lists are numbered from 1, as everywhere in VURNA: item(1) is the first
// item, page_start(1) is always 1, error(1) is the first rejected command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/command_table.h"
#include "report/arena.h"
#include "report/block_list.h"
#include "report/error_list.h"

namespace vurna {

// One item as its readers see it. The views stay valid until the report is
// restarted or destroyed.
struct ReportItem {
  ItemKind kind;
  int32_t page;
  std::string_view arg1;
  std::string_view arg2;
  std::string_view tag;
  std::string_view font_name;
  int32_t font_size;
  bool bold;
  bool italic;
  bool underline;

  std::string_view kind_text() const { return kind_word(kind); }
  // The renderer draws an item in its own colour when its tag is not blank.
  bool tagged() const;
};

class Report {
 public:
  Report();

  // --- building operations -------------------------------------------------
  void RPT_start(double X, double Y, std::string_view modo);
  void RPT_print(std::string_view s);
  void RPT_printat(std::string_view X, std::string_view s);
  void RPT_printto(std::string_view X, std::string_view s);
  void RPT_gotoxy(std::string_view X, std::string_view Y);
  void RPT_skip(std::string_view n);
  void RPT_line(std::string_view X, std::string_view Y);
  void RPT_linewidth(std::string_view n);
  void RPT_box(std::string_view x1, std::string_view y1);
  void RPT_picture(std::string_view s);
  void RPT_font(std::string_view f);
  void RPT_size(std::string_view n);  // n must read as a number
  void RPT_bold(std::string_view m);
  void RPT_italic(std::string_view m);
  void RPT_underline(std::string_view m);
  void RPT_page();
  void RPT_tag(std::string_view t);
  int32_t RPT_pagenum() const { return page_count(); }

  // --- error list ----------------------------------------------------------
  void PVW_inierror();
  void PVW_adderror(std::string_view l, std::string_view i);
  // Adds the entry of command n: the line "(n)   comm" and the message.
  void add_rejected(int32_t n, std::string_view comm, std::string_view message) {
    errors_.add_numbered(n, comm, message);
  }
  // The message of entry i (1-based); empty for an index outside the list.
  std::string PVW_inferror(int32_t i) const;

  // --- reading -------------------------------------------------------------
  int32_t item_count() const { return item_count_; }
  int32_t page_count() const { return static_cast<int32_t>(page_start_.size()); }
  // Index of the first item of page p, 1 <= p <= page_count().
  int32_t page_start(int32_t p) const { return page_start_[static_cast<size_t>(p - 1)]; }
  ReportItem item(int32_t i) const;  // 1 <= i <= item_count()

  const std::string& cur_font_name() const { return font_names_[cur_font_]; }
  double cur_font_size() const { return cur_font_size_; }
  bool cur_bold() const { return cur_bold_; }
  bool cur_italic() const { return cur_italic_; }
  bool cur_underline() const { return cur_underline_; }

  double page_width() const { return page_width_; }
  double page_height() const { return page_height_; }
  const std::string& orientation() const { return orientation_; }
  bool landscape() const;  // orientation upper-cased equals "HORIZONTAL"

  double paper_width = 0;   // printer page size in twips
  double paper_height = 0;

  int32_t error_count() const { return static_cast<int32_t>(errors_.size()); }
  ErrorEntry error(int32_t i) const { return errors_[static_cast<size_t>(i - 1)]; }
  const ErrorList& errors() const { return errors_; }

  // Bytes taken for the items and their texts (for the memory benchmark).
  size_t storage_bytes() const;

 private:
  // An item in 16 bytes. Its two texts lie one after the other: in the
  // record itself when together they fit in 8 bytes, else in the arena. The
  // font state is an index into the table of distinct states; the page is
  // found from the page index.
  struct StoredItem {
    char text[8];    // the texts, or a pointer to them (copied bytewise)
    uint32_t style;  // index into styles_
    uint32_t shape;  // kind, tagged, the two text sizes (see report.cpp)
  };
  static_assert(sizeof(StoredItem) == 16);
  struct Style {
    uint32_t font;
    int32_t size;
    uint8_t flags;
    bool operator==(const Style&) const = default;
  };
  struct StyleHash {
    size_t operator()(const Style& s) const;
  };
  static constexpr uint8_t kBold = 1, kItalic = 2, kUnderline = 4;

  void add(ItemKind kind, std::string_view arg1, std::string_view arg2);
  void restyle();
  const StoredItem& stored(int32_t i) const { return items_[static_cast<size_t>(i - 1)]; }
  StoredItem& stored(int32_t i) { return items_[static_cast<size_t>(i - 1)]; }
  int32_t page_of(int32_t i) const;
  uint32_t font_index(std::string_view name);

  Arena memory_;
  BlockList<StoredItem> items_;
  int32_t item_count_ = 0;
  std::vector<int32_t> page_start_;
  std::vector<std::string> font_names_;            // shared by all items
  std::unordered_map<std::string, uint32_t> font_lookup_;
  std::vector<Style> styles_;                      // shared by all items
  std::unordered_map<Style, uint32_t, StyleHash> style_lookup_;
  std::unordered_map<int32_t, std::string> tags_;  // rare: by item index

  uint32_t cur_style_ = 0;
  uint32_t cur_font_ = 0;
  double cur_font_size_ = 10;
  int32_t cur_font_size_whole_ = 10;
  bool cur_bold_ = false, cur_italic_ = false, cur_underline_ = false;
  double page_width_ = 0, page_height_ = 0;
  std::string orientation_;
  ErrorList errors_;
};

}  // namespace vurna
