// An output file (a PDF, a PNG) that appears at its destination only when it
// is complete, written as every file of VURNA is (report/atomic_file.h):
// staged privately, every write checked, flushed, then published; links,
// owner and mode of an earlier file kept. Any failure leaves an earlier
// file at the destination as it was, and no staged copy behind.
//
// The name "-" means standard output: the bytes are written there directly,
// each write checked.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "report/atomic_file.h"

namespace vurna {

class OutputFile {
 public:
  // Prepares the file; failed() tells when that was not possible.
  explicit OutputFile(std::string path);
  ~OutputFile();  // discards the file unless it was committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  bool failed() const;
  // Appends bytes; false once any write has failed (the first reason is kept).
  bool write(const void* data, size_t size);
  size_t bytes_written() const;
  // Flushes to disk, closes and renames onto the destination. False (with
  // error()) when any write, the flush, the close or the rename failed.
  [[nodiscard]] bool commit();
  // Throws away what was written; the destination stays as it was.
  void discard();
  // "<path>: <reason>", or "" while nothing failed.
  std::string error() const;

 private:
  std::string path_;
  std::optional<AtomicFile> file_;  // all but standard output
  bool to_stdout_ = false;
  int stdout_err_ = 0;
  size_t stdout_written_ = 0;
};

// Whether the name means standard output.
inline bool is_standard_output(const std::string& path) { return path == "-"; }

}  // namespace vurna
