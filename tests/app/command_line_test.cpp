/*
 * Tests the start-up helpers through tables of named cases. It covers joining argv into one
 * argument text and separating a trailing "/D" from the path. It also covers parsing options into
 * an action, the missing-file message, finding an existing file with or without surrounding
 * blanks, and deleting a file. A last test checks that the service unit's SuccessExitStatus lists
 * exactly the expected statuses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/support/temp_folder.h"

using namespace vurna;

TEST(CommandLine, ArgumentsAreJoinedWithBlanksQuotesKept) {
  const char* none[] = {"vurna"};
  EXPECT_EQ(argument_text(1, none), "");
  const char* args[] = {"vurna", "JOB1.VRN", "/D"};
  EXPECT_EQ(argument_text(3, args), "JOB1.VRN /D");
  const char* quoted[] = {"vurna", "\"my", "job.VRN\""};
  // Quotes stay as given, and the pieces are joined with one blank: "\"my" and "job.VRN\"" give
  // "\"my job.VRN\"".
  EXPECT_EQ(argument_text(3, quoted), "\"my job.VRN\"");
  const char* blanks[] = {"vurna", "  JOB2.VRN"};
  // Leading blanks inside an argument survive the join.
  EXPECT_EQ(argument_text(2, blanks), "  JOB2.VRN");
}

// Texts that name no existing file: only a "/D" at the end is the flag.
TEST(CommandLine, OnlyASlashDAtTheEndAsksForTheDeletion) {
  struct Case { const char* name; std::string text, path; bool del; };
  // The flag is only an upper-case "/D" at the very end, and repeats collapse. A blank before it
  // stays in the path ("JOB1.VRN /D" gives "JOB1.VRN "), and a blank after it is dropped. "/Dxyz"
  // or "/Documents" inside the path is not the flag.
  const std::vector<Case> cases = {
      {"plain", "JOB1.VRN", "JOB1.VRN", false},
      {"at_the_end", "JOB1.VRN/D", "JOB1.VRN", true},
      {"twice_at_the_end", "JOB1.VRN/D/D", "JOB1.VRN", true},
      {"lower_case_d", "JOB1.VRN/d", "JOB1.VRN/d", false},
      {"blank_before", "JOB1.VRN /D", "JOB1.VRN ", true},
      {"blank_after", "JOB1.VRN/D ", "JOB1.VRN", true},
      {"followed_by_text", "JOB1.VRN/Dxyz", "JOB1.VRN/Dxyz", false},
      {"alone", "/D", "", true},
      {"folder_beginning_with_d", "/home/u/Documents/JOB1.VRN", "/home/u/Documents/JOB1.VRN", false},
      {"folder_and_flag", "/home/u/Downloads/JOB1.VRN/D", "/home/u/Downloads/JOB1.VRN", true},
      {"leading_blanks", "  JOB2.VRN", "  JOB2.VRN", false},
  };
  // None of these texts names an existing file, so only the trailing-flag rule decides.
  for (const auto& c : cases) {
    const StartArguments a = read_argument_text(c.text);
    EXPECT_EQ(a.command_path, c.path) << c.name;
    EXPECT_EQ(a.delete_after, c.del) << c.name;
  }
}

TEST(CommandLine, OptionsComeFirstAndTheRestIsTheArgumentText) {
  using A = CommandLine::Action;
  struct Case { const char* name; std::vector<std::string> args; A action; std::string text; bool del; };
  // Options count only before the text, and "--" ends them. A "/D" in the text does not set
  // delete_option, which only "--delete" sets. "--delete" without a file, and any unknown option,
  // even one followed by a file, give Usage.
  const std::vector<Case> cases = {
      {"nothing", {}, A::Serve, "", false},
      {"help", {"--help"}, A::Help, "", false},
      {"short_help", {"-h"}, A::Help, "", false},
      {"version", {"--version"}, A::Version, "", false},
      {"autostart", {"--autostart"}, A::Autostart, "", false},
      {"report", {"JOB1.VRN", "/D"}, A::Show, "JOB1.VRN /D", false},
      {"delete_option", {"--delete", "my", "job/D"}, A::Show, "my job/D", true},
      {"double_dash", {"--", "-job.VRN"}, A::Show, "-job.VRN", false},
      {"delete_without_file", {"--delete"}, A::Usage, "", false},
      {"unknown_option", {"--frobnicate"}, A::Usage, "", false},
      {"unknown_short_option", {"-x", "JOB1.VRN"}, A::Usage, "", false},
  };
  for (const auto& c : cases) {
    const CommandLine line = read_command_line(c.args);
    EXPECT_EQ(line.action, c.action) << c.name;
    EXPECT_EQ(line.argument_text, c.text) << c.name;
    EXPECT_EQ(line.delete_option, c.del) << c.name;
    // usage_error is filled exactly when the action is Usage.
    EXPECT_EQ(line.usage_error.empty(), c.action != A::Usage) << c.name;
  }
}

TEST(CommandLine, MissingFileMessageTrimsBlanksOnlyInTheMessage) {
  // Only blanks are trimmed, and only for the message. The rest, "/d" included, is quoted as
  // given.
  EXPECT_EQ(missing_report_message("  JOB2.VRN"), "File 'JOB2.VRN' does not exist ! ......");
  EXPECT_EQ(missing_report_message("JOB1.VRN/d"), "File 'JOB1.VRN/d' does not exist ! ......");
  EXPECT_EQ(missing_report_message(""), "File '' does not exist ! ......");
  EXPECT_EQ(kMissingReportTitle, "Error !");
}

class CommandLineFiles : public ::testing::Test {
 protected:
  // Writes a one-line report under the temporary folder and returns its full path.
  std::string make(const std::string& name) {
    const auto p = dir_ / name;
    std::ofstream(p) << "SETPAGE(80,60,VERTICAL)\r\n";
    return p.string();
  }
  const test::TempFolder folder_{"vurna-cl"};
  const std::filesystem::path dir_ = folder_.path();
};

TEST_F(CommandLineFiles, ExistingFileFoundWithOrWithoutSurroundingBlanks) {
  const std::string job = make("JOB1.VRN");
  EXPECT_EQ(existing_report_file(job), job);
  // A text naming no file as it stands is tried again with its blanks trimmed. A folder, an
  // unmatched name and an empty text all give "".
  EXPECT_EQ(existing_report_file(job + " "), job);
  EXPECT_EQ(existing_report_file("  " + job), job);
  EXPECT_EQ(existing_report_file(job + "x"), "");
  EXPECT_EQ(existing_report_file(dir_.string()), "");  // a folder is no report
  EXPECT_EQ(existing_report_file(""), "");
  const std::string blank_name = make("B.VRN ");
  // A name that really ends in a blank is found as it stands.
  EXPECT_EQ(existing_report_file(blank_name), blank_name);
}

// When the whole text names a file, it is opened as it stands: "/D" and
// all, and nothing is deleted.
TEST_F(CommandLineFiles, TextNamingAnExistingFileIsThePathWithoutDeletion) {
  std::filesystem::create_directories(dir_ / "Documents" / "rep");
  const std::string in_documents = make("Documents/JOB1.VRN");
  const std::string named_d = make("Documents/rep/D");
  struct Case { const char* name; std::string text, path; bool del; };
  // An existing file named by the whole text is taken whole, even one called "D". "/D" after an
  // existing path is still the flag.
  const std::vector<Case> cases = {
      {"under_documents", in_documents, in_documents, false},
      {"file_named_d", named_d, named_d, false},
      {"flag_after_existing", in_documents + "/D", in_documents, true},
  };
  for (const auto& c : cases) {
    const StartArguments a = read_argument_text(c.text);
    EXPECT_EQ(a.command_path, c.path) << c.name;
    EXPECT_EQ(a.delete_after, c.del) << c.name;
  }
  // A report file whose name looks like an option still opens.
  make("-job.VRN");
  const auto here = std::filesystem::current_path();
  // Changes the working folder so that the relative "-job.VRN" names the file just made, and
  // restores it afterwards.
  std::filesystem::current_path(dir_);
  // An existing file whose name starts with a dash gives Show, not Usage.
  EXPECT_EQ(read_command_line({"-job.VRN"}).action, CommandLine::Action::Show);
  std::filesystem::current_path(here);
}

TEST_F(CommandLineFiles, DeleteRemovesAFileAndToleratesAMissingOne) {
  const std::string job = make("JOB1.VRN");
  EXPECT_EQ(delete_report_file(job), "");
  EXPECT_FALSE(std::filesystem::exists(job));
  // Deleting a file that is already gone, or a folder, returns "" and changes nothing.
  EXPECT_EQ(delete_report_file(job), "");  // gone already: nothing happens
  EXPECT_EQ(delete_report_file(dir_.string()), "");
  EXPECT_TRUE(std::filesystem::is_directory(dir_));
  // A file the system will not delete says why.
  EXPECT_NE(delete_report_file("/proc/version"), "");
}

// The systemd unit that socket activation starts: every status with which
// vurna ends after it has answered its callers and cleaned up counts as
// success, or the socket would meet its trigger limit and stop the service
// for the session.
TEST(ServiceUnit, CleanEndsAfterAnsweringTheCallersAreSuccess) {
  std::ifstream unit(VURNA_SERVICE_UNIT);
  ASSERT_TRUE(unit) << VURNA_SERVICE_UNIT;
  std::set<int> success;
  int lines = 0;
  for (std::string line; std::getline(unit, line);) {
    if (!line.starts_with("SuccessExitStatus=")) continue;
    ++lines;
    // The numbers after '=' are read as integers until the first word that is not one.
    std::istringstream words(line.substr(line.find('=') + 1));
    for (int status = 0; words >> status;) success.insert(status);
  }
  // Exactly one SuccessExitStatus line is expected, and the set must equal these three statuses,
  // no more.
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(success, (std::set<int>{kExitNoDisplay, kExitAlreadyServed, kExitNoService}));
}
