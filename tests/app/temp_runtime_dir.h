// A private runtime folder for a test, set as XDG_RUNTIME_DIR while it
// lives, so that the service socket of a test never meets the user's own.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace vurna::testing {

class TempRuntimeDir {
 public:
  TempRuntimeDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "vurna-rt-XXXXXX").string();
    path_ = ::mkdtemp(templ.data());
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~TempRuntimeDir() {
    if (had_old_) ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempRuntimeDir(const TempRuntimeDir&) = delete;
  TempRuntimeDir& operator=(const TempRuntimeDir&) = delete;

  const std::string& path() const { return path_; }
  std::string socket() const { return path_ + "/VURNA"; }

 private:
  std::string path_;
  std::string old_;
  bool had_old_ = false;
};

}  // namespace vurna::testing
