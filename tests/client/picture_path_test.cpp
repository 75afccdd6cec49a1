// The folder in which a source's relative PICTURE names are taken: the
// report file's own, else the working folder.
#include <gtest/gtest.h>

#include <string>

#include "tools/picture_path.h"

using vurna::send::source_folder;

TEST(PicturePath, TheFolderIsTheFilesOwnOrTheWorkingFolder) {
  struct Case {
    const char* name;
    bool is_file;
    std::string source;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {"-c command", false, "PICTURE(x.png)", "/w"},
      {"standard input", true, "-", "/w"},
      {"file in the working folder", true, "job.VRN", "/w"},
      {"file in ./", true, "./job.VRN", "/w"},
      {"file in a relative folder", true, "client/job.VRN", "/w/client"},
      {"file in an absolute folder", true, "/srv/jobs/job.VRN", "/srv/jobs"},
      {"file in the root", true, "/job.VRN", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(source_folder(c.is_file, c.source, "/w"), c.folder);
  }
  EXPECT_EQ(source_folder(true, "client/job.VRN", ""), "");
}
