/*
 * Keeps rejected-command entries compactly. Line texts are copied into memory_, and each Record
 * holds the line's pointer bytes, its size and a message index. Messages are stored once:
 * messages_ lists them and message_lookup_ maps their text to their index, with both viewing
 * copies held in memory_. operator[] rebuilds the two views from a record.
 */
#include "report/error_list.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace vurna {

namespace {

constexpr std::string_view kAfterNumber = ")   ";

}  // namespace

// All four are emptied together because messages_ and message_lookup_ view bytes held in memory_.
void ErrorList::clear() {
  records_.clear();
  messages_.clear();
  message_lookup_.clear();
  memory_.clear();
}

uint32_t ErrorList::message_index(std::string_view message) {
  // A repeat of the most recent message is answered without a hash lookup.
  if (!messages_.empty() && messages_.back() == message)
    return static_cast<uint32_t>(messages_.size() - 1);
  const auto it = message_lookup_.find(message);
  if (it != message_lookup_.end()) return it->second;
  // The message is copied into memory_ first, so the map's key outlives the caller's text.
  const std::string_view kept = memory_.store(message);
  const auto index = static_cast<uint32_t>(messages_.size());
  messages_.push_back(kept);
  message_lookup_.emplace(kept, index);
  return index;
}

void ErrorList::add_record(const char* line, size_t line_size, std::string_view message) {
  Record r{};
  std::memcpy(r.line, &line, sizeof line);
  r.line_size = size32(line_size);
  r.message = message_index(message);
  records_.push_back(r, memory_);
}

void ErrorList::add(std::string_view line_text, std::string_view message) {
  // An empty line keeps a null pointer with size 0, which operator[] turns into an empty view.
  char* line = line_text.empty() ? nullptr : memory_.bytes(line_text.size());
  if (line != nullptr) std::memcpy(line, line_text.data(), line_text.size());
  add_record(line, line_text.size(), message);
}

void ErrorList::add_numbered(int32_t n, std::string_view comm, std::string_view message) {
  char digits[16];
  const auto res = std::to_chars(digits, digits + sizeof digits, n);
  const auto digit_count = static_cast<size_t>(res.ptr - digits);
  // E.g. n = 7 and comm "BOX(1)" give "(7)   BOX(1)", 1 + 1 + 4 + 6 = 12 bytes.
  const size_t size = 1 + digit_count + kAfterNumber.size() + comm.size();
  char* line = memory_.bytes(size);
  char* p = line;
  *p++ = '(';
  std::memcpy(p, digits, digit_count);
  p += digit_count;
  std::memcpy(p, kAfterNumber.data(), kAfterNumber.size());
  p += kAfterNumber.size();
  if (!comm.empty()) std::memcpy(p, comm.data(), comm.size());
  add_record(line, size, message);
}

ErrorEntry ErrorList::operator[](size_t i) const {
  const Record& r = records_[i];
  const char* line;
  std::memcpy(&line, r.line, sizeof line);
  return ErrorEntry{std::string_view(line, r.line_size), messages_[r.message]};
}

}  // namespace vurna
