#include "output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace vurna {

namespace {

// The folder part of a path ("." for a bare name) and the name itself.
void split_path(const std::string& path, std::string& dir, std::string& base) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    base = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    base = path.substr(slash + 1);
  }
}

// The mode the new file gets: that of the file it replaces, or what a new
// file gets under the process's umask.
mode_t mode_for(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (is_standard_output(path_)) {
    to_stdout_ = true;
    fd_ = STDOUT_FILENO;
    return;
  }
  struct stat st {};
  if (path_.empty() || path_.back() == '/') {
    err_ = EISDIR;
    return;
  }
  if (::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    err_ = EISDIR;
    return;
  }
  std::string dir, base;
  split_path(path_, dir, base);
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = dir + "/." + base + "." + std::to_string(rd() % 1000000000u) + ".part";
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    err_ = errno;
    temp_.clear();
  }
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::write(const void* data, size_t size) {
  if (err_ != 0 || fd_ < 0) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err_ = n < 0 ? errno : EIO;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
    written_ += static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::commit() {
  if (fd_ < 0) return err_ == 0;
  if (to_stdout_) {
    fd_ = -1;
    return err_ == 0;
  }
  if (err_ == 0 && ::fchmod(fd_, mode_for(path_)) != 0) err_ = errno;
  if (err_ == 0 && ::fsync(fd_) != 0) err_ = errno;
  if (::close(fd_) != 0 && err_ == 0) err_ = errno;
  fd_ = -1;
  if (err_ == 0 && ::rename(temp_.c_str(), path_.c_str()) != 0) err_ = errno;
  if (err_ != 0) {
    ::unlink(temp_.c_str());
  }
  temp_.clear();
  return err_ == 0;
}

void OutputFile::discard() {
  if (fd_ >= 0 && !to_stdout_) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

std::string OutputFile::error() const {
  if (err_ == 0) return {};
  return (to_stdout_ ? std::string("standard output") : path_) + ": " + std::strerror(err_);
}

}  // namespace vurna
