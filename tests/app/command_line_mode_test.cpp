// Command-line mode: one report file in a modal window, "/D", the missing
// file message.
#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "app/window_list.h"
#include "preview/f_print.h"
#include "tests/app/app_harness.h"

using namespace vurna;
using namespace vurna::testing;

namespace {

class CommandLineMode : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = std::make_unique<F_VURNA>(test_printer(), dialogs_);
    std::string templ = (std::filesystem::temp_directory_path() / "vurna-cl-XXXXXX").string();
    dir_ = ::mkdtemp(templ.data());
  }
  void TearDown() override {
    main_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::string report(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Starts with the argument text; the modal window is observed, then
  // closed as a user would, once it shows.
  F_VURNA::Outcome start_and_close(const std::string& text) {
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      F_PRINT* w = main_->window_list().window_by_number(1);
      if (w == nullptr || !w->isVisible()) return;
      poll.stop();
      seen_caption_ = w->windowTitle();
      seen_modal_ = w->isModal();
      seen_items_ = w->report().item_count();
      seen_main_visible_ = main_->isVisible();
      w->close();
    });
    poll.start();
    return main_->start(text);
  }

  TempRuntimeDir rt_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<F_VURNA> main_;
  std::string dir_;
  QString seen_caption_;
  bool seen_modal_ = false;
  bool seen_main_visible_ = true;
  int seen_items_ = -1;
};

const char* const kReport = "SETPAGE(80,60,VERTICAL)\r\nGOTOXY(10,5)\r\nPRINT(Hello)\r\n";

}  // namespace

TEST_F(CommandLineMode, ShowsTheFileModallyAndKeepsItWithoutSlashD) {
  const std::string job = report("JOB1.VRN", kReport);
  EXPECT_EQ(start_and_close(job), F_VURNA::Outcome::Ended);
  EXPECT_EQ(seen_caption_, "VURNA 1.0");
  EXPECT_TRUE(seen_modal_);
  EXPECT_FALSE(seen_main_visible_);
  EXPECT_EQ(seen_items_, 2);
  EXPECT_TRUE(std::filesystem::exists(job));
  EXPECT_EQ(main_->window_list().window_count(), 0);
  EXPECT_FALSE(main_->server().serving());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(CommandLineMode, SlashDDeletesTheFileAfterTheWindowCloses) {
  for (const std::string tail : {"/D", "/D/D", " /D"}) {
    const std::string job = report("JOB1.VRN", kReport);
    EXPECT_EQ(start_and_close(job + tail), F_VURNA::Outcome::Ended) << tail;
    EXPECT_EQ(seen_items_, 2) << tail;
    EXPECT_TRUE(main_->start_arguments().delete_after);
    EXPECT_FALSE(std::filesystem::exists(job)) << tail;
  }
}

TEST_F(CommandLineMode, LowerCaseDIsPartOfThePath) {
  const std::string job = report("JOB1.VRN", kReport);
  EXPECT_EQ(main_->start(job + "/d"), F_VURNA::Outcome::Ended);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text.toStdString(), "File '" + job + "/d' does not exist ! ......");
  EXPECT_TRUE(std::filesystem::exists(job));
}

TEST_F(CommandLineMode, MissingFileShowsTheMessageAndNoWindow) {
  const std::string missing = dir_ + "/JOB2.VRN";
  EXPECT_EQ(main_->start("  " + missing + "/D"), F_VURNA::Outcome::Ended);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  const ShownMessage& m = dialogs_.messages[0];
  EXPECT_EQ(m.title, "Error !");
  EXPECT_EQ(m.text.toStdString(), "File '" + missing + "' does not exist ! ......");
  EXPECT_EQ(m.icon, QMessageBox::Warning);
  EXPECT_EQ(m.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(main_->window_list().window_count(), 0);
  EXPECT_TRUE(QApplication::topLevelWidgets().size() <= 1 || !main_->isVisible());
}

TEST_F(CommandLineMode, RejectedLinesAreListedAsWindowOneDuringTheLoad) {
  const std::string job = report("BAD.VRN", "SETPAGE(80,60,VERTICAL)\r\nHELLO(1)\r\nPRINT(x)\r\n");
  EXPECT_EQ(start_and_close(job + "/D"), F_VURNA::Outcome::Ended);
  ASSERT_EQ(dialogs_.dialogs.size(), 1u);
  EXPECT_EQ(dialogs_.dialogs[0].caption, "(1) ERROR");
  EXPECT_EQ(dialogs_.dialogs[0].tag, "1");
  EXPECT_EQ(dialogs_.dialogs[0].lines, QStringList{"(2)   HELLO(1)"});
  EXPECT_EQ(seen_caption_, "VURNA 1.0");
  EXPECT_FALSE(std::filesystem::exists(job));
}

TEST_F(CommandLineMode, FileGoneBeforeTheDeletionIsNoError) {
  const std::string job = report("JOB1.VRN", kReport);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    F_PRINT* w = main_->window_list().window_by_number(1);
    if (w == nullptr || !w->isVisible()) return;
    poll.stop();
    std::filesystem::remove(job);
    w->close();
  });
  poll.start(10);
  EXPECT_EQ(main_->start(job + "/D"), F_VURNA::Outcome::Ended);
  EXPECT_TRUE(dialogs_.messages.empty());
}
