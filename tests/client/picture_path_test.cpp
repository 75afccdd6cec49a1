// Relative PICTURE names become absolute against the report's folder;
// everything else about the command is kept byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "picture_path.h"

using vurna::send::absolute_picture;
using vurna::send::source_folder;

TEST(PicturePath, RelativeNamesBecomeAbsoluteAndTheRestIsKept) {
  struct Case {
    const char* name;
    std::string command;
    std::optional<std::string> sent;
  };
  const std::vector<Case> cases = {
      {"plain name", "PICTURE(logo.png)", "PICTURE(/r/d/logo.png)"},
      {"lower-case word, blanks around", "  picture(img/logo.png) ", "  picture(/r/d/img/logo.png) "},
      {"name with blanks and commas kept whole", "PICTURE( my logo,1.png)",
       "PICTURE(/r/d/ my logo,1.png)"},
      {"dot-dot stays as written", "PICTURE(../logo.png)", "PICTURE(/r/d/../logo.png)"},
      {"absolute name untouched", "PICTURE(/srv/logo.png)", std::nullopt},
      {"empty name untouched", "PICTURE()", std::nullopt},
      {"no closing parenthesis untouched", "PICTURE(logo.png", std::nullopt},
      {"blank before the parenthesis is no PICTURE", "PICTURE (logo.png)", std::nullopt},
      {"other commands untouched", "PRINT(logo.png)", std::nullopt},
      {"longer word untouched", "PICTURES(logo.png)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(absolute_picture(c.command, "/r/d"), c.sent);
  }
  EXPECT_EQ(absolute_picture("PICTURE(logo.png)", "/"), "PICTURE(/logo.png)");
  EXPECT_EQ(absolute_picture("PICTURE(logo.png)", ""), std::nullopt);
}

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
