#include "report/atomic_file.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

namespace vurna {

namespace {

constexpr const char* kInvalidName = "invalid file name";

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string folder_of_file(const std::string& file) {
  const std::filesystem::path p(file);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// A fresh name ".NAME.<n>.tmp" beside dest.
std::string temp_name(const std::string& dest) {
  static std::random_device rd;
  const std::filesystem::path d(dest);
  return folder_of_file(dest) + "/." + d.filename().string() + "." +
         std::to_string(rd() % 1000000000u) + ".tmp";
}

// An unnamed 0600 file in folder; -1 with errno when the folder or its file
// system does not allow one.
int unnamed_file_in(const std::string& folder) {
  return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

bool no_unnamed_files(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

// Gives the unnamed file behind fd the name temp; errno on failure.
bool name_unnamed(int fd, const std::string& temp) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  return ::linkat(fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0;
}

// Whether the file system holding fd has room for size bytes in place of
// what the file holds now; the blocks are taken where the file system can.
int room_for(int fd, const struct stat& st, size_t size) {
  struct statvfs vfs {};
  if (::fstatvfs(fd, &vfs) != 0) return 0;  // nothing to tell: the write will say
  const auto held = static_cast<unsigned long long>(st.st_blocks) * 512ull;
  const unsigned long long free_bytes =
      static_cast<unsigned long long>(vfs.f_bavail) * static_cast<unsigned long long>(vfs.f_frsize);
  if (size > held && size - held > free_bytes) return ENOSPC;
  return 0;
}

int take_blocks(int fd, size_t size) {
  if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return 0;
  return (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) ? 0 : errno;
}

int sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;  // the rename is done; nothing more to make lasting
  int err = 0;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
  ::close(fd);
  return err;
}

}  // namespace

mode_t new_file_mode() {
  // Read without changing it: umask() would set it for every thread.
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
    if (found) return 0666 & ~static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(077);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string final_link_target(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path p(path);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(p, ec)) break;
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return p.string();
}

AtomicFile::AtomicFile(std::string path, std::optional<size_t> expected_size)
    : path_(std::move(path)) {
  if (!prepare(expected_size)) discard();
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::fail(int err) {
  if (err_ == 0) err_ = err != 0 ? err : EIO;
}

std::string AtomicFile::reason() const {
  if (err_ == 0) return {};
  return custom_reason_ != nullptr ? custom_reason_ : std::strerror(err_);
}

bool AtomicFile::prepare(std::optional<size_t> expected_size) {
  if (path_.empty() || path_.find('\0') != std::string::npos) {
    custom_reason_ = kInvalidName;
    fail(EINVAL);
    return false;
  }
  if (path_.back() == '/') {
    fail(EISDIR);
    return false;
  }
  dest_ = final_link_target(path_);
  folder_ = folder_of_file(dest_);
  struct stat st {};
  exists_ = ::stat(dest_.c_str(), &st) == 0;
  if (exists_) {
    if (S_ISDIR(st.st_mode)) {
      fail(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
      custom_reason_ = kNotRegularFile;
      fail(EINVAL);
    } else if (::access(dest_.c_str(), W_OK) != 0) {
      fail(errno);
    }
    if (err_ != 0) return false;
    old_ = {static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
    in_place_ = st.st_nlink > 1 || st.st_uid != ::geteuid();
  }
  if (!stage_beside()) {
    const int err = errno;
    // A folder the user may not write: the existing file is written over.
    if (!exists_ || (err != EACCES && err != EPERM) || !stage_elsewhere()) {
      fail(err);
      return false;
    }
    in_place_ = true;
  }
  if (expected_size) {
    if (const int err = take_blocks(fd_, *expected_size)) {
      fail(err);
      return false;
    }
  }
  return true;
}

bool AtomicFile::stage_beside() {
  fd_ = unnamed_file_in(folder_);
  if (fd_ >= 0 || !no_unnamed_files(errno)) return fd_ >= 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = temp_name(dest_);
    fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0) return true;
    if (errno != EEXIST) break;
  }
  temp_.clear();
  return false;
}

// Stages in the user's temporary folder, for a copy over the destination.
bool AtomicFile::stage_elsewhere() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  fd_ = unnamed_file_in(folder);
  if (fd_ >= 0) return true;
  char name[] = "/tmp/.vurna-XXXXXX";
  fd_ = ::mkostemp(name, O_CLOEXEC);
  if (fd_ >= 0) ::unlink(name);  // only the descriptor is needed
  return fd_ >= 0;
}

bool AtomicFile::write(const void* data, size_t size) {
  if (err_ != 0 || fd_ < 0) return false;
  if (!write_all(fd_, static_cast<const char*>(data), size)) {
    fail(errno);
    return false;
  }
  written_ += size;
  return true;
}

bool AtomicFile::commit() {
  if (err_ == 0 && fd_ < 0) fail(EBADF);
  const bool done = err_ == 0 && (in_place_ ? copy_over() : replace());
  discard();
  return done && err_ == 0;
}

// The staged file renamed over the destination, with the old file's group
// and mode (or a new file's mode).
bool AtomicFile::replace() {
  struct stat mine {};
  if (exists_ && ::fstat(fd_, &mine) == 0 && mine.st_gid != old_.gid &&
      ::fchown(fd_, static_cast<uid_t>(-1), old_.gid) != 0) {
    in_place_ = true;  // the new file would change the group
    return copy_over();
  }
  if (::fchmod(fd_, exists_ ? old_.mode : new_file_mode()) != 0) return fail(errno), false;
  if (::fsync(fd_) != 0) return fail(errno), false;
  if (temp_.empty()) {
    for (int attempt = 0; attempt < 100 && temp_.empty(); ++attempt) {
      temp_ = temp_name(dest_);
      if (name_unnamed(fd_, temp_)) break;
      const int err = errno;
      temp_.clear();
      if (err != EEXIST) return fail(err), false;
    }
    if (temp_.empty()) return fail(EEXIST), false;
  }
  if (::rename(temp_.c_str(), dest_.c_str()) != 0) return fail(errno), false;
  temp_.clear();  // it is the destination now
  if (const int err = sync_folder(folder_)) fail(err);
  return err_ == 0;
}

// The staged bytes written over the existing file, which keeps its inode,
// owner, mode and links; nothing is touched unless there is room for all.
bool AtomicFile::copy_over() {
  const int out = ::open(dest_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (out < 0) return fail(errno), false;
  struct stat st {};
  int err = ::fstat(out, &st) != 0 ? errno : 0;
  if (err == 0 && !S_ISREG(st.st_mode)) {
    custom_reason_ = kNotRegularFile;
    err = EINVAL;
  }
  if (err == 0) err = room_for(out, st, written_);
  if (err == 0) err = take_blocks(out, written_);
  std::array<char, 1 << 16> buf;
  off_t at = 0;
  while (err == 0 && static_cast<size_t>(at) < written_) {
    const ssize_t n = ::pread(fd_, buf.data(), buf.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) err = n < 0 ? errno : EIO;
    else if (!write_all(out, buf.data(), static_cast<size_t>(n))) err = errno;
    else at += n;
  }
  if (err == 0 && ::ftruncate(out, static_cast<off_t>(written_)) != 0) err = errno;
  if (err == 0 && ::fsync(out) != 0) err = errno;
  if (::close(out) != 0 && err == 0) err = errno;
  if (err != 0) fail(err);
  return err == 0;
}

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace vurna
