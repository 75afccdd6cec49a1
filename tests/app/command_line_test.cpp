#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"

using namespace vurna;

TEST(CommandLine, ArgumentsAreJoinedWithBlanksQuotesKept) {
  const char* none[] = {"vurna"};
  EXPECT_EQ(argument_text(1, none), "");
  const char* args[] = {"vurna", "JOB1.VRN", "/D"};
  EXPECT_EQ(argument_text(3, args), "JOB1.VRN /D");
  const char* quoted[] = {"vurna", "\"my", "job.VRN\""};
  EXPECT_EQ(argument_text(3, quoted), "\"my job.VRN\"");
  const char* blanks[] = {"vurna", "  JOB2.VRN"};
  EXPECT_EQ(argument_text(2, blanks), "  JOB2.VRN");
}

TEST(CommandLine, FirstCapitalSlashDEndsThePath) {
  struct Case { std::string text, path; bool del; };
  const std::vector<Case> cases = {
      {"JOB1.VRN", "JOB1.VRN", false},
      {"JOB1.VRN/D", "JOB1.VRN", true},
      {"JOB1.VRN/D/D", "JOB1.VRN", true},
      {"JOB1.VRN/d", "JOB1.VRN/d", false},
      {"JOB1.VRN /D", "JOB1.VRN ", true},
      {"JOB1.VRN/Dxyz", "JOB1.VRN", true},
      {"/D", "", true},
      {"/home/Docs/JOB1.VRN", "/home", true},  // cut at the folder name
      {"  JOB2.VRN", "  JOB2.VRN", false},
  };
  for (const auto& c : cases) {
    const StartArguments a = read_argument_text(c.text);
    EXPECT_EQ(a.command_path, c.path) << c.text;
    EXPECT_EQ(a.delete_after, c.del) << c.text;
  }
}

TEST(CommandLine, MissingFileMessageTrimsBlanksOnlyInTheMessage) {
  EXPECT_EQ(missing_report_message("  JOB2.VRN"), "File 'JOB2.VRN' does not exist ! ......");
  EXPECT_EQ(missing_report_message("JOB1.VRN/d"), "File 'JOB1.VRN/d' does not exist ! ......");
  EXPECT_EQ(missing_report_message(""), "File '' does not exist ! ......");
  EXPECT_EQ(kMissingReportTitle, "Error !");
}

class CommandLineFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vurna_cl_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string make(const std::string& name) {
    const auto p = dir_ / name;
    std::ofstream(p) << "SETPAGE(80,60,VERTICAL)\r\n";
    return p.string();
  }
  std::filesystem::path dir_;
};

TEST_F(CommandLineFiles, ExistingFileFoundWithOrWithoutSurroundingBlanks) {
  const std::string job = make("JOB1.VRN");
  EXPECT_EQ(existing_report_file(job), job);
  EXPECT_EQ(existing_report_file(job + " "), job);
  EXPECT_EQ(existing_report_file("  " + job), job);
  EXPECT_EQ(existing_report_file(job + "x"), "");
  EXPECT_EQ(existing_report_file(dir_.string()), "");  // a folder is no report
  EXPECT_EQ(existing_report_file(""), "");
  const std::string blank_name = make("B.VRN ");
  EXPECT_EQ(existing_report_file(blank_name), blank_name);
}

TEST_F(CommandLineFiles, DeleteRemovesAFileAndToleratesAMissingOne) {
  const std::string job = make("JOB1.VRN");
  delete_report_file(job);
  EXPECT_FALSE(std::filesystem::exists(job));
  delete_report_file(job);  // gone already: nothing happens
  delete_report_file(dir_.string());
  EXPECT_TRUE(std::filesystem::is_directory(dir_));
}
