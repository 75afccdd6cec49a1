// Saving and opening report files where the file system says no: a folder
// that cannot be written, a read-only file, a read-only file system, a file
// that cannot be read or that vanishes before it is read. Each ends in one
// clear message; the old file keeps every byte and the window its report.
//
// The tests run as root in CI, where permissions do not hold; the cases
// that depend on them act as the unprivileged user nobody.
#include <sys/mount.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "tests/support/other_user.h"
#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {


const std::string kOld = "SETPAGE(80,60,VERTICAL)\r\nPRINT(old)\r\n";

// A small tmpfs for one test, turned read-only on request.
class SmallMount {
 public:
  explicit SmallMount(const QString& where) : path_(QFile::encodeName(where)) {
    QDir().mkpath(where);
    mounted_ = ::mount("tmpfs", path_.constData(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallMount() {
    if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const char* why_not() const { return why_; }
  bool make_read_only() {
    return ::mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  QByteArray path_;
  bool mounted_ = false;
  const char* why_ = "";
};

class FileFaults : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    // The unprivileged user must be able to walk into the test's folder.
    ASSERT_EQ(::chmod(dir_.str().c_str(), 0755), 0);
    open_window();
    window->PVW_command(1, "PRINT(kept)");
    window->PVW_command(2, "FOO");
  }

  QString make_folder(const QString& name) {
    const QString p = path(name);
    EXPECT_TRUE(QDir().mkpath(p));
    set_mode(p, 0755);
    return p;
  }
  static void set_mode(const QString& p, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), mode), 0);
  }
  static QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
  // The one message shown names the file and the system's reason.
  void expect_one_error_message(const QString& file, int err) {
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const ShownMessage& m = dialogs.messages[0];
    EXPECT_EQ(m.title, QStringLiteral("Error"));
    EXPECT_EQ(m.icon, QMessageBox::Warning);
    EXPECT_TRUE(m.text.contains(file)) << m.text.toStdString();
    EXPECT_TRUE(m.text.contains(QString::fromLocal8Bit(std::strerror(err)))) << m.text.toStdString();
    EXPECT_FALSE(m.busy_pointer);
  }
  void expect_report_unchanged() {
    ASSERT_EQ(window->report().item_count(), 1);
    EXPECT_EQ(window->report().item(1).arg1, "kept");
    ASSERT_EQ(window->report().error_count(), 1);
    EXPECT_EQ(window->report().error(1).line_text, "(2)   FOO");
    EXPECT_TRUE(child<QPushButton>("b_open")->isEnabled());
  }
  // Saves the window's report over file through the Save command, saying
  // yes to the overwrite question.
  void save_over(const QString& file) {
    dialogs.messages.clear();
    dialogs.file_answers.push_back(accept_file(file));
    dialogs.message_answers.push_back(QMessageBox::Yes);
    window->PVW_savefile();
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Atention !"));
    dialogs.messages.erase(dialogs.messages.begin());
  }
};

TEST_F(FileFaults, SaveThatCannotWriteKeepsTheOldFileByteForByte) {
  struct Case {
    const char* name;
    mode_t folder_mode, file_mode;
    int err;
  };
  const Case cases[] = {
      // The folder takes new files; the file is read-only.
      {"read-only file", 0777, 0444, EACCES},
      // Neither the folder nor the file may be written.
      {"read-only file in a folder that cannot be written", 0555, 0444, EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name).replace(' ', '-');
    const QString folder = make_folder(name);
    const QString file = write_file(name + QStringLiteral("/JOB.VRN"), kOld);
    set_mode(file, c.file_mode);
    set_mode(folder, c.folder_mode);
    const QStringList before = entries(folder);
    {
      AsUnprivilegedUser user;
      ASSERT_TRUE(user.ok());
      save_over(file);
    }
    expect_one_error_message(file, c.err);
    EXPECT_EQ(read_file(file), kOld);
    EXPECT_EQ(entries(folder), before) << "no temporary file is left behind";
    set_mode(folder, 0755);
  }
}

TEST_F(FileFaults, SaveWhereOnlyTheFileMayBeWrittenWritesItInPlace) {
  // A folder of another user (755), a file anyone may write (666).
  const QString folder = make_folder(QStringLiteral("shared"));
  const QString file = write_file(QStringLiteral("shared/JOB.VRN"), kOld);
  set_mode(file, 0666);
  struct stat before {}, after {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
  {
    AsUnprivilegedUser user;
    ASSERT_TRUE(user.ok());
    save_over(file);
  }
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
  EXPECT_EQ(read_file(file), "SETPAGE(80,60,VERTICAL)\r\nPRINT(kept)\r\n");
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid) << "the file keeps its owner";
  EXPECT_EQ(entries(folder), QStringList{QStringLiteral("JOB.VRN")});
}

TEST_F(FileFaults, SaveInPlaceWithoutRoomKeepsTheOldFile) {
  const QString folder = path(QStringLiteral("small"));
  SmallMount mount(folder);
  if (!mount.mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here (" << mount.why_not() << "; needs root)";
  const QString file = write_file(QStringLiteral("small/JOB.VRN"), kOld);
  // A second link makes the save write in place rather than replace.
  const QByteArray name = QFile::encodeName(file);
  ASSERT_EQ(::link(name.constData(), (name + ".link").constData()), 0);
  const std::string line(1000, 'x');
  for (int i = 3; i < 200; ++i) window->PVW_command(i, "PRINT(" + line + ")");
  save_over(file);
  expect_one_error_message(file, ENOSPC);
  EXPECT_EQ(read_file(file), kOld);
}

TEST_F(FileFaults, SaveOntoAReadOnlyFileSystemKeepsTheOldFile) {
  const QString folder = path(QStringLiteral("mounted"));
  SmallMount mount(folder);
  if (!mount.mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here (" << mount.why_not() << "; needs root)";
  const QString file = write_file(QStringLiteral("mounted/JOB.VRN"), kOld);
  ASSERT_TRUE(mount.make_read_only());
  save_over(file);
  expect_one_error_message(file, EROFS);
  EXPECT_EQ(read_file(file), kOld);
  EXPECT_EQ(entries(folder), QStringList{QStringLiteral("JOB.VRN")});
}

TEST_F(FileFaults, OpenThatCannotReadLeavesTheReportAsItWas) {
  const QString unreadable = write_file(QStringLiteral("SECRET.VRN"), kOld);
  set_mode(unreadable, 0);
  {
    SCOPED_TRACE("a file that cannot be read");
    AsUnprivilegedUser user;
    ASSERT_TRUE(user.ok());
    dialogs.file_answers.push_back(accept_file(unreadable));
    window->PVW_openfile();
  }
  expect_one_error_message(unreadable, EACCES);
  expect_report_unchanged();

  SCOPED_TRACE("a file that vanishes while the dialog is up");
  const QString vanishing = write_file(QStringLiteral("GONE.VRN"), kOld);
  dialogs.messages.clear();
  dialogs.file_answers.push_back(accept_file(vanishing));
  dialogs.during_file_dialog = [&] { QFile::remove(vanishing); };
  window->PVW_openfile();
  dialogs.during_file_dialog = nullptr;
  expect_one_error_message(vanishing, ENOENT);
  expect_report_unchanged();
}

}  // namespace
}  // namespace vurna::test
