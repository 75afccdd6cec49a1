// vurna-send reads all of its input before it opens a conversation, so a
// slow producer never holds the one conversation VURNA serves. What it
// holds is bounded: at most kMaxInputBytes of commands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/send_options.h"

namespace vurna::send {

inline constexpr size_t kMaxInputBytes = size_t{256} << 20;

// Commands held in chunks, so that growing never copies what is held.
class CommandList {
 public:
  void add(std::string_view command);
  // The folder in which the relative PICTURE names of the commands added
  // from now on are taken ("" for none known).
  void start_folder(std::string folder) { folders_.push_back({count_, std::move(folder)}); }
  size_t count() const { return count_; }
  // Commands that hold more than blanks (the others make nothing).
  size_t filled() const { return filled_; }
  // Command bytes held, one line end each included.
  size_t bytes() const { return bytes_; }
  // Calls f(std::string_view) for each command in order; stops when f
  // returns false and then returns false.
  template <typename F>
  bool for_each(F&& f) const;

  struct FolderRun {
    size_t first = 0;  // the 0-based number of its first command
    std::string folder;
  };
  // In the order of their commands.
  const std::vector<FolderRun>& folders() const { return folders_; }

 private:
  std::vector<std::string> chunks_;  // commands, each ended by LF
  size_t count_ = 0;
  size_t filled_ = 0;
  size_t bytes_ = 0;
  std::vector<FolderRun> folders_;
};

template <typename F>
bool CommandList::for_each(F&& f) const {
  for (const std::string& chunk : chunks_) {
    std::string_view rest = chunk;
    while (!rest.empty()) {
      const size_t lf = rest.find('\n');
      if (!f(rest.substr(0, lf))) return false;
      rest.remove_prefix(lf + 1);
    }
  }
  return true;
}

struct InputResult {
  int status = 0;               // an exit status of send_status.h
  bool send_what_was_read = true;
  std::string message;          // why the input stopped, when status is not 0
};

// Reads the sources in order into commands: -c commands as given, files
// and standard input line by line (a leading UTF-8 byte-order mark
// dropped, lines that are not UTF-8 taken as Windows-1252), each source's
// folder noted for relative PICTURE names (the file's folder, else the
// working folder). Stops at the first source that fails, or when the
// commands would pass max_bytes.
InputResult read_sources(const std::vector<Source>& sources, CommandList& commands,
                         size_t max_bytes = kMaxInputBytes);

}  // namespace vurna::send
