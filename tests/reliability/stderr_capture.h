// Standard error of the test process caught in a file, for tests of what
// VURNA says there.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace vurna::test {

// Standard error of this process goes to a file while it lives.
class StderrToFile {
 public:
  StderrToFile() : path_(folder_.file("stderr")) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~StderrToFile() {
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  std::string text() const {
    std::fflush(stderr);
    std::ifstream in(path_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  int lines() const {
    std::fflush(stderr);
    std::ifstream in(path_);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }

 private:
  TempFolder folder_{"vurna-stderr"};  // first: path_ is made from it
  std::string path_;
  int saved_ = -1;
};

}  // namespace vurna::test
