// An output file (a PDF, a PNG) that appears at its destination only when it
// is complete: the bytes go to a temporary file beside the destination, every
// write is checked, the file is flushed to disk, and only then renamed over
// the destination. Any failure leaves an earlier file at the destination as
// it was and removes the temporary file.
//
// The name "-" means standard output: the bytes are written there directly,
// each write checked.
#pragma once

#include <cstddef>
#include <string>

namespace vurna {

class OutputFile {
 public:
  // Creates the temporary file; failed() tells when that was not possible.
  explicit OutputFile(std::string path);
  ~OutputFile();  // discards the file unless it was committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& path() const { return path_; }
  bool failed() const { return err_ != 0; }
  // Appends bytes; false once any write has failed (the first reason is kept).
  bool write(const void* data, size_t size);
  size_t bytes_written() const { return written_; }
  // Flushes to disk, closes and renames onto the destination. False (with
  // error()) when any write, the flush, the close or the rename failed.
  [[nodiscard]] bool commit();
  // Throws away what was written; the destination stays as it was.
  void discard();
  // "<path>: <reason>", or "" while nothing failed.
  std::string error() const;

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
  int err_ = 0;
  size_t written_ = 0;
  bool to_stdout_ = false;
};

// Whether the name means standard output.
inline bool is_standard_output(const std::string& path) { return path == "-"; }

}  // namespace vurna
