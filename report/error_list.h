// The rejected commands of a report: each entry is its numbered command
// line and the message saying why. An entry takes 16 bytes beside its line
// text; a message is kept once however many entries share it.
//
// Entries are numbered from 0 here; the report numbers them from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/arena.h"
#include "report/block_list.h"

namespace vurna {

// One entry as its readers see it. The views stay valid until the list is
// cleared or destroyed.
struct ErrorEntry {
  std::string_view line_text;
  std::string_view message;
};

class ErrorList {
 public:
  ErrorList() = default;
  // Moving keeps every text where it is: views into the list stay valid.
  ErrorList(ErrorList&&) noexcept = default;
  ErrorList& operator=(ErrorList&&) noexcept = default;

  void clear();
  void add(std::string_view line_text, std::string_view message);
  // Adds "(n)   comm" with its message, the line made in place.
  void add_numbered(int32_t n, std::string_view comm, std::string_view message);

  size_t size() const { return records_.size(); }
  ErrorEntry operator[](size_t i) const;  // i < size()

 private:
  struct Record {
    char line[8];  // where the line text starts (a pointer, copied bytewise)
    uint32_t line_size;
    uint32_t message;  // index into messages_
  };
  static_assert(sizeof(Record) == 16);

  void add_record(const char* line, size_t line_size, std::string_view message);
  uint32_t message_index(std::string_view message);

  Arena memory_;
  BlockList<Record> records_;
  std::vector<std::string_view> messages_;
  std::unordered_map<std::string_view, uint32_t> message_lookup_;
};

}  // namespace vurna
