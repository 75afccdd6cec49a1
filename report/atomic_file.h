// The one way VURNA writes a file (a report file, a PDF, a PNG): the bytes
// appear at the destination only when all of them are written, and nobody
// else can read them on the way.
//
// - The bytes are staged in a file of mode 0600 that has no name while it
//   is written (O_TMPFILE; where the file system lacks it, a 0600 file
//   ".NAME.<n>.tmp" beside the destination). A failure, or a program killed
//   half way, leaves no staged copy behind.
// - A symbolic link is written through: its final target gets the bytes,
//   the link stays a link (as text editors do).
// - A destination that exists keeps its mode, owner and group and its hard
//   links. When a new file renamed over it would keep all of them, that is
//   what happens (atomic). When it would not (another owner, more than one
//   link, a group the user cannot give, a folder the user may not write),
//   the bytes are copied over the existing file once there is room for all
//   of them.
// - A new file gets the mode a new file gets under the umask, set just
//   before it is published.
// - Room is checked: with a size told in advance the blocks are taken
//   before the first byte; a full disk fails the write, never half a file.
// - The file is flushed to disk, renamed, and its folder flushed too.
//
// A destination that is a folder, a FIFO, a device or a socket is refused.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace vurna {

// The reason given for a path that names a FIFO, a device or a socket.
inline constexpr const char* kNotRegularFile = "not a regular file";

class AtomicFile {
 public:
  // Prepares the staged file; failed() tells when that was not possible.
  // expected_size, when known, has the room taken at once.
  explicit AtomicFile(std::string path, std::optional<size_t> expected_size = std::nullopt);
  ~AtomicFile();  // discards the bytes unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const std::string& path() const { return path_; }
  bool failed() const { return err_ != 0; }
  // The reason of the first failure in words, "" while nothing failed.
  std::string reason() const;
  // Appends bytes; false once anything has failed (the first reason stays).
  bool write(const void* data, size_t size);
  size_t bytes_written() const { return written_; }
  // Publishes the bytes at the destination. False (with reason()) when any
  // step failed; the destination is then as it was.
  [[nodiscard]] bool commit();
  // Throws the bytes away; the destination stays as it was.
  void discard();

 private:
  bool prepare(std::optional<size_t> expected_size);
  bool stage_beside();
  bool stage_elsewhere();
  bool replace();
  bool copy_over();
  void fail(int err);

  std::string path_;     // as given, for messages
  std::string dest_;     // the file that gets the bytes (links followed)
  std::string folder_;   // dest_'s folder
  std::string temp_;     // the staged file's name, when it has one
  int fd_ = -1;
  int err_ = 0;
  const char* custom_reason_ = nullptr;
  size_t written_ = 0;
  bool exists_ = false;
  bool in_place_ = false;  // copied over the existing file at commit
  struct Old {
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
  } old_;
};

// The mode a new file gets under the process's umask (0666 & ~umask).
mode_t new_file_mode();

// The file a path names once its symbolic links are followed (also when
// the last one points at a file that does not exist yet); the path itself
// when it is no link.
std::string final_link_target(const std::string& path);

}  // namespace vurna
