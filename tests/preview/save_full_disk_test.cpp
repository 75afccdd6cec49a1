// Saving onto a full disk: a small tmpfs mounted for the test (needs root;
// skipped where mounting is not permitted).
#include <sys/mount.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

class FullDiskTest : public PreviewTest {
 protected:
  // Mounting needs privileges, so a failed mount skips the test instead of failing it. The mounted
  // flag limits TearDown to unmounting what was mounted here.
  void SetUp() override {
    PreviewTest::SetUp();
    mount_point = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mount_point));
    if (::mount("tmpfs", QFile::encodeName(mount_point).constData(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                   << "); the full-disk save is not tested";
    mounted = true;
    open_window();
  }
  void TearDown() override {
    // MNT_DETACH unmounts even if a file on it is still open.
    if (mounted) ::umount2(QFile::encodeName(mount_point).constData(), MNT_DETACH);
    PreviewTest::TearDown();
  }
  // Writes until the disk is full.
  void fill_disk() {
    QFile filler(mount_point + QStringLiteral("/filler"));
    // Unbuffered makes each write reach the file system directly, so a short write shows when the
    // disk ran out.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    const QByteArray byte(1, 'x');
    // Whole blocks stop fitting before the space is gone, so single bytes take up the last partial
    // block.
    while (filler.write(byte) == 1) {
    }
  }
  QStringList files() const {
    return QDir(mount_point).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }

  QString mount_point;
  bool mounted = false;
};

TEST_F(FullDiskTest, SaveThatRunsOutOfRoomKeepsTheOldFile) {
  const QString file = mount_point + QStringLiteral("/JOB.VRN");
  struct Case { const char* name; int lines; bool fill_first; };
  // In the first case the save runs out of room part way through a large report. In the second the
  // disk is filled before saving, so even one line fails.
  for (const Case c : {Case{"large report", 20000, false}, Case{"small report, full disk", 1, true}}) {
    SCOPED_TRACE(c.name);
    {
      // Rewritten on each pass. In the second case it is written before the disk is filled, so the
      // old file fits.
      QFile old(file);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
      old.write("SETPAGE(80,60,VERTICAL)\r\nPRINT(old)\r\n");
    }
    if (c.fill_first) fill_disk();
    window->report().RPT_start(80, 60, "VERTICAL");
    for (int i = 1; i <= c.lines; ++i) window->PVW_command(i, "PRINT(a line of the new report)");
    dialogs.messages.clear();
    dialogs.file_answers.push_back(accept_file(file));
    // Answers yes to the overwrite question asked because JOB.VRN exists.
    dialogs.message_answers.push_back(QMessageBox::Yes);
    window->PVW_savefile();
    ASSERT_EQ(dialogs.messages.size(), 2u);  // the overwrite question, then the failure
    EXPECT_EQ(dialogs.messages[1].title, QStringLiteral("Error"));
    EXPECT_TRUE(dialogs.messages[1].text.contains(file));
    EXPECT_TRUE(dialogs.messages[1].text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << dialogs.messages[1].text.toStdString();
    EXPECT_EQ(read_file(file), "SETPAGE(80,60,VERTICAL)\r\nPRINT(old)\r\n");
    QStringList expected{QStringLiteral("JOB.VRN")};
    if (c.fill_first) expected << QStringLiteral("filler");
    expected.sort();
    QStringList present = files();
    present.sort();
    // Only the old file, plus the filler when present, may remain. A partly written save file
    // would show up here.
    EXPECT_EQ(present, expected) << "no temporary file is left behind";
  }
}

}  // namespace
}  // namespace vurna::test

namespace vurna::test {
namespace {

TEST_F(FullDiskTest, PrintToAFileThatRunsOutOfRoomShowsTheReasonAndKeepsTheOldFile) {
  const QString file = mount_point + QStringLiteral("/old.pdf");
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old file");
  }
  fill_disk();
  printer->print_to_pdf(file);
  // Every 50th command starts a new page, so the PDF has many pages to write onto the full disk.
  for (int i = 1; i <= 3000; ++i) window->PVW_command(i, i % 50 == 0 ? "PAGE" : "PRINT(a line of the report)");
  dialogs.messages.clear();
  // Accepting the printer dialog makes the print go ahead to the PDF file set above.
  dialogs.printer_answer = {DialogOutcome::Accepted, {}};
  window->print_report();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Error"));
  EXPECT_TRUE(dialogs.messages[0].text.contains(file)) << dialogs.messages[0].text.toStdString();
  EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
      << dialogs.messages[0].text.toStdString();
  EXPECT_EQ(read_file(file), "the old file");
  QStringList present = files();
  present.sort();
  EXPECT_EQ(present, (QStringList{QStringLiteral("filler"), QStringLiteral("old.pdf")}));
}

}  // namespace
}  // namespace vurna::test
