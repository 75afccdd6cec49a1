// A folder of a test's own under the system's temporary folder, with a name
// no other test (nor another run of the suite) can have, removed with all
// it holds when the TempFolder goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vurna::test {

class TempFolder {
 public:
  // prefix starts the folder's name ("vurna-cmd" gives vurna-cmd-XXXXXX).
  explicit TempFolder(const std::string& prefix = "vurna-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // The path of name inside the folder.
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Writes bytes as the file name inside the folder; its path.
  std::string write(const std::string& name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace vurna::test
