// PDFs and PNGs onto a full disk: a small tmpfs mounted for the test (needs
// root; skipped where mounting is not permitted). The output must fail with
// the reason and leave the file that was there before as it was.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "tests/output/pdf_tools.h"
#include "tests/support/qt_temp_folder.h"


using namespace vurna::test;

namespace {

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    mount_point_ = qt_path(dir_, "small");
    ASSERT_TRUE(QDir().mkpath(mount_point_));
    if (::mount("tmpfs", QFile::encodeName(mount_point_).constData(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(QFile::encodeName(mount_point_).constData(), MNT_DETACH);
  }
  // Writes until the disk is full, but for a few kilobytes: the start of a
  // PDF or PNG fits, the rest does not.
  void fill_disk() {
    QFile filler(mount_point_ + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    filler.resize(filler.size() - 8192);
  }
  TempFolder dir_;
  QString mount_point_;
  bool mounted_ = false;
};

// A report whose PDF and PNG are larger than the 64 KiB disk.
QString large_report(const QString& folder) {
  const QString path = folder + "/large.VRN";
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("SETPAGE(80,60,VERTICAL)\r\n");
  for (int page = 0; page < 40; ++page) {
    for (int i = 0; i < 50; ++i) f.write(QString("PRINT(Line %1 of page %2 with some words)\r\n").arg(i).arg(page).toUtf8());
    // Ink in every corner of the sheet, so that the PNG compresses poorly.
    for (int i = 1; i < 60; ++i) f.write(QString("GOTOXY(1,%1)\r\nLINE(80,%2)\r\n").arg(i).arg(60 - i).toUtf8());
    f.write("PAGE\r\n");
  }
  return path;
}

}  // namespace

TEST_F(FullDisk, OutputThatRunsOutOfRoomFailsAndKeepsTheOldFile) {
  const QString report = large_report(qt_path(dir_));
  for (const char* name : {"old.pdf", "old.png"}) {
    SCOPED_TRACE(name);
    const QString target = mount_point_ + "/" + name;
    {
      QFile old(target);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("the old file");
    }
    fill_disk();
    const ProcessResult r = run_program(QStringLiteral(VURNA_RENDER), {report, "-o", target});
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(r.err.find(std::strerror(ENOSPC)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(target.toStdString()), std::string::npos) << r.err;
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the old file"));
    EXPECT_EQ(QDir(mount_point_).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"filler", name}))
        << "no partial file is left behind";
    QFile::remove(target);
    QFile::remove(mount_point_ + "/filler");
  }
}
