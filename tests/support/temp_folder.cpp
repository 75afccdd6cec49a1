/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp and removes it with
 * everything inside when destroyed.
 */
#include "tests/support/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace vurna::test {

TempFolder::TempFolder(const std::string& prefix) {
  // mkdtemp rewrites the XXXXXX in this buffer in place, so templ holds the final name afterwards.
  std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(templ.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + templ);
  path_ = templ;
}

// A test may have taken the owner's rights away; they come back first.
TempFolder::~TempFolder() {
  // The error_code overloads keep the destructor from throwing; any failure is ignored.
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::write(const std::string& name, std::string_view bytes) const {
  const std::string path = file(name);
  // The stream is a temporary, so the file is flushed and closed before the path is returned.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace vurna::test
