// A private runtime folder for a test, set as XDG_RUNTIME_DIR while it
// lives, so that the service socket of a test never meets the user's own.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/temp_folder.h"

namespace vurna::test {

class TempRuntimeDir {
 public:
  TempRuntimeDir() : folder_("vurna-rt"), path_(folder_.str()) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~TempRuntimeDir() {
    if (had_old_) ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }
  TempRuntimeDir(const TempRuntimeDir&) = delete;
  TempRuntimeDir& operator=(const TempRuntimeDir&) = delete;

  const std::string& path() const { return path_; }
  std::string socket() const { return path_ + "/VURNA"; }

 private:
  TempFolder folder_;
  std::string path_;
  std::string old_;
  bool had_old_ = false;
};

}  // namespace vurna::test
