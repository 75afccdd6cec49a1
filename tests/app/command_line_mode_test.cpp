// Command-line mode: one report file in a modal window, "/D", the missing
// file message.
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"

#include "app/window_list.h"
#include "preview/f_print.h"
#include "tests/support/app_harness.h"
#include "tests/support/qt_temp_folder.h"

using namespace vurna;
using namespace vurna::test;

namespace {

class CommandLineMode : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = std::make_unique<F_VURNA>(test_printer(), dialogs_);
  }
  void TearDown() override {
    main_.reset();
  }
  std::string report(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Starts with the argument text; the modal window is observed, then
  // closed as a user would, once it shows.
  F_VURNA::Outcome start_and_close(const std::string& text) {
    CommandLine line;
    line.action = CommandLine::Action::Show;
    line.argument_text = text;
    return start_and_close(line);
  }
  F_VURNA::Outcome start_and_close(const CommandLine& line) {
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
    return main_->start(line);
  }

  TempRuntimeDir rt_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<F_VURNA> main_;
  TempFolder folder_{"vurna-cl"};
  std::string dir_ = folder_.str();
  QString seen_caption_;
  bool seen_modal_ = false;
  bool seen_main_visible_ = true;
  int seen_items_ = -1;
};

const char* const kReport = "SETPAGE(80,60,VERTICAL)\r\nGOTOXY(10,5)\r\nPRINT(Hello)\r\n";

}  // namespace

// Command lines as a desktop or a script gives them: what is shown, what is
// deleted afterwards, and the exit status.
TEST_F(CommandLineMode, CommandLinesAgainstShownDeletedAndExitStatus) {
  std::filesystem::create_directories(dir_ + "/Documents");
  struct Case {
    const char* name;
    std::string file;                // made before the start
    std::vector<std::string> args;   // "@" stands for the file's path
    bool shown, deleted;
    int status;
  };
  const std::vector<Case> cases = {
      {"plain", "JOB1.VRN", {"@"}, true, false, kExitOk},
      {"under_documents", "Documents/report.VRN", {"@"}, true, false, kExitOk},
      {"under_documents_with_flag", "Documents/report.VRN", {"@/D"}, true, true, kExitOk},
      {"flag_as_own_argument", "JOB1.VRN", {"@", "/D"}, true, true, kExitOk},
      {"flag_twice", "JOB1.VRN", {"@/D/D"}, true, true, kExitOk},
      {"blank_in_name", "my job.VRN", {"@"}, true, false, kExitOk},
      {"delete_option", "my job.VRN", {"--delete", "@"}, true, true, kExitOk},
      {"missing_file", "", {"@NONE.VRN/D"}, false, false, kExitNotShown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.file.empty() ? dir_ + "/" : report(c.file, kReport);
    std::vector<std::string> args;
    for (std::string a : c.args) {
      if (a.starts_with('@')) a = path + a.substr(1);
      args.push_back(a);
    }
    dialogs_.messages.clear();
    seen_items_ = -1;
    EXPECT_EQ(start_and_close(read_command_line(args)), F_VURNA::Outcome::Ended);
    EXPECT_EQ(main_->exit_status(), c.status);
    EXPECT_EQ(seen_items_, c.shown ? 2 : -1);
    EXPECT_EQ(dialogs_.messages.size(), c.shown ? 0u : 1u);
    if (!c.file.empty()) {
      EXPECT_EQ(std::filesystem::exists(path), !c.deleted);
    }
  }
}

// A path is bytes: a file and a folder whose names are no valid UTF-8
// open, read and go on "/D" exactly; the window keeps those bytes, and the
// messages show them by the text rule of report lines.
TEST_F(CommandLineMode, PathsThatAreNoUtf8OpenAndDeleteExactly) {
  const std::string folder = dir_ + "/d\xe9p";
  std::filesystem::create_directories(folder);
  const std::string job = report("d\xe9p/r\xe9port.VRN", kReport);
  QTimer poll;
  std::string kept;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    F_PRINT* w = main_->window_list().window_by_number(1);
    if (w == nullptr || !w->isVisible()) return;
    poll.stop();
    kept = w->report_file();
    seen_items_ = w->report().item_count();
    w->close();
  });
  poll.start(10);
  EXPECT_EQ(main_->start(read_command_line({job + "/D"})), F_VURNA::Outcome::Ended);
  EXPECT_EQ(main_->exit_status(), kExitOk);
  EXPECT_EQ(kept, job);
  EXPECT_EQ(seen_items_, 2);
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(job));

  // Missing, with "/D" cut off: the message names the path as given, the
  // bytes that are no UTF-8 read as Windows-1252.
  EXPECT_EQ(main_->start(read_command_line({folder + "/NONE.VRN/D"})), F_VURNA::Outcome::Ended);
  EXPECT_EQ(main_->exit_status(), kExitNotShown);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text,
            QString::fromStdString("File '" + dir_ + "/d\u00e9p/NONE.VRN' does not exist ! ......"));
}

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
  EXPECT_EQ(main_->exit_status(), kExitNotShown);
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

// "/D" that cannot delete the file (immutable here) says so, in a box as
// the program was started from the desktop, and ends with a status of its
// own; the report was shown all the same.
TEST_F(CommandLineMode, DeletionThatFailsIsSaidWithAStatusOfItsOwn) {
  if (::geteuid() != 0 || QStandardPaths::findExecutable("chattr").isEmpty())
    GTEST_SKIP() << "making a file immutable needs root and chattr";
  const std::string job = report("JOB1.VRN", kReport);
  if (std::system(("chattr +i '" + job + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "the file system here has no immutable files";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(start_and_close(job + "/D"), F_VURNA::Outcome::Ended);
  const std::string err = ::testing::internal::GetCapturedStderr();
  std::system(("chattr -i '" + job + "'").c_str());
  EXPECT_EQ(seen_items_, 2);
  EXPECT_EQ(main_->exit_status(), kExitNotDeleted);
  EXPECT_TRUE(std::filesystem::exists(job));
  EXPECT_NE(err.find("vurna: cannot delete " + job + " after showing it: Operation not permitted"),
            std::string::npos)
      << err;
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_TRUE(dialogs_.messages[0].text.contains("cannot delete")) << dialogs_.messages[0].text.toStdString();
}

// vurna as a program: what needs no display is answered without one, and a
// display that does not answer (a stale DISPLAY left over in ssh, tmux or
// CI) gets one line and status 2 instead of an abort inside the toolkit.
TEST(VurnaProgram, AnswersWithoutADisplayAndSaysWhenTheDisplayIsUnreachable) {
  struct Case {
    const char* name;
    QStringList args;
    QStringList env;  // NAME=value set for the run; DISPLAY, WAYLAND_DISPLAY and
                      // QT_QPA_PLATFORM are unset otherwise
    int status;
    QString out_has, err_has;
  };
  const std::vector<Case> cases = {
      {"help_without_display", {"--help"}, {}, kExitOk, "usage: vurna", ""},
      {"version_on_stale_display", {"--version"}, {"DISPLAY=:999"}, kExitOk, "vurna (VURNA) 1.0\n", ""},
      {"server_on_stale_display", {}, {"DISPLAY=:999"}, kExitNoDisplay, "", "DISPLAY=:999"},
      {"report_on_stale_display", {"JOB1.VRN/D"}, {"DISPLAY=:999"}, kExitNoDisplay, "", "DISPLAY=:999"},
      {"stale_display_named_platform", {}, {"DISPLAY=:999", "QT_QPA_PLATFORM=xcb"}, kExitNoDisplay,
       "", "QT_QPA_PLATFORM=xcb"},
      {"stale_wayland_display", {}, {"WAYLAND_DISPLAY=wayland-99"}, kExitNoDisplay, "",
       "WAYLAND_DISPLAY=wayland-99"},
      {"no_display_at_all", {}, {}, kExitNoDisplay, "", "no display available"},
      {"unknown_option", {"--bogus"}, {}, kExitUsage, "", "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    for (const QString& e : c.env) env.insert(e.section('=', 0, 0), e.section('=', 1));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(vurna_program(), c.args);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "no abort";
    EXPECT_EQ(p.exitCode(), c.status) << err.toStdString();
    EXPECT_TRUE(out.contains(c.out_has)) << out.toStdString();
    if (c.out_has.isEmpty()) {
      EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    }
    if (c.err_has.isEmpty()) {
      EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    } else {
      EXPECT_TRUE(err.contains(c.err_has)) << err.toStdString();
      // A usage error adds where to look next, as vurna-send's does.
      EXPECT_EQ(err.count('\n'), c.status == kExitUsage ? 2 : 1) << err.toStdString();
    }
  }
}

// A Wayland session whose toolkit lacks the Wayland plugin: vurna says what
// is missing and ends with status 2 instead of aborting inside the toolkit.
TEST(VurnaProgram, WaylandWithoutTheToolkitsPluginIsSaidNotAborted) {
  const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
  if (!QDir(platforms).entryList({"libqwayland*"}).isEmpty())
    GTEST_SKIP() << "the Wayland plugin is installed here";
  TempFolder dir;
  QLocalServer compositor;  // answers as a Wayland display's socket does
  ASSERT_TRUE(compositor.listen(qt_path(dir, "wayland-test")));
  for (const QStringList& extra : {QStringList{}, QStringList{"QT_QPA_PLATFORM", "wayland"}}) {
    SCOPED_TRACE(extra.join('=').toStdString());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    env.insert("WAYLAND_DISPLAY", qt_path(dir, "wayland-test"));
    if (!extra.isEmpty()) env.insert(extra[0], extra[1]);
    const ProcessResult r = run_process(vurna_program(), {}, {}, 30000,
                                        [&](QProcess& p) { p.setProcessEnvironment(env); });
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, kExitNoDisplay) << "no abort: " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Wayland platform plugin is not installed (install qt6-wayland)"))
        << r.err.toStdString();
  }
}
