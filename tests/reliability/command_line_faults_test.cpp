// Command-line mode against a report file that exists but cannot be read:
// it is neither shown as an empty window nor deleted.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/command_line.h"
#include "app/window_list.h"
#include "tests/reliability/stderr_capture.h"
#include "tests/support/app_harness.h"
#include "tests/support/other_user.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna;
using namespace vurna::test;

TEST(CommandLineFaults, UnreadableReportWithSlashDIsNotShownAndStaysOnDisk) {
  TempFolder dir;
  ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
  // The folder is the unprivileged user's, who may delete the file but not
  // read it.
  const std::string folder = dir.str() + "/jobs";
  std::filesystem::create_directories(folder);
  give_to_unprivileged_user(folder);
  const std::string job = folder + "/JOB1.VRN";
  std::ofstream(job) << "SETPAGE(80,60,VERTICAL)\r\nPRINT(secret)\r\n";
  ASSERT_EQ(::chmod(job.c_str(), running_as_root() ? 0600 : 0000), 0);

  ScriptedDialogs dialogs;
  F_VURNA main_window(test_printer(), dialogs);
  F_VURNA::Outcome outcome;
  {
    AsUnprivilegedUser nobody;
    ASSERT_TRUE(nobody.ok());
    outcome = main_window.start(job + "/D");
  }
  EXPECT_EQ(outcome, F_VURNA::Outcome::Ended);
  EXPECT_EQ(main_window.exit_status(), kExitNotShown);
  EXPECT_EQ(main_window.window_list().window_count(), 0);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.contains("JOB1.VRN")) << dialogs.messages[0].text.toStdString();
  EXPECT_TRUE(std::filesystem::exists(job)) << "a file never shown was deleted";
}

// A report file that does not exist is said on stderr as well as in the
// message box, for a script that reads stderr.
TEST(CommandLineFaults, MissingReportIsAlsoSaidOnStderr) {
  TempFolder dir;
  const std::string missing = dir.str() + "/NONE.VRN";
  ScriptedDialogs dialogs;
  F_VURNA main_window(test_printer(), dialogs);
  std::string said;
  {
    StderrToFile err;
    EXPECT_EQ(main_window.start(missing), F_VURNA::Outcome::Ended);
    said = err.text();
  }
  EXPECT_EQ(main_window.exit_status(), kExitNotShown);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(said, "vurna: " + dialogs.messages[0].text.toStdString() + "\n");
}
