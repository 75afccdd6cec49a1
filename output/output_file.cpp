/*
 * Routes an output file either through an AtomicFile, which stages and publishes it, or straight
 * to standard output. The constructor picks the route once. Every method then checks file_, and
 * without one it works on the descriptor with its own error number and byte count.
 */
#include "output/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vurna {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (is_standard_output(path_)) {
    to_stdout_ = true;
    return;
  }
  file_.emplace(path_);
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::failed() const { return file_ ? file_->failed() : stdout_err_ != 0; }

size_t OutputFile::bytes_written() const {
  return file_ ? file_->bytes_written() : stdout_written_;
}

bool OutputFile::write(const void* data, size_t size) {
  if (file_) return file_->write(data, size);
  if (!to_stdout_ || stdout_err_ != 0) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // Short writes loop on and EINTR retries. Any other failure, or a write of zero bytes (kept as
    // EIO), is remembered and refuses every later write.
    const ssize_t n = ::write(STDOUT_FILENO, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      stdout_err_ = n < 0 ? errno : EIO;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
    stdout_written_ += static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::commit() {
  if (file_) return file_->commit();
  to_stdout_ = false;  // nothing more goes out
  return stdout_err_ == 0;
}

void OutputFile::discard() {
  if (file_) file_->discard();
}

std::string OutputFile::error() const {
  if (file_) return file_->failed() ? path_ + ": " + file_->reason() : std::string();
  return stdout_err_ == 0 ? std::string() : "standard output: " + std::string(std::strerror(stdout_err_));
}

}  // namespace vurna
