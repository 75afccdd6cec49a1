// A big report file serves the window from its first chunk on: the event
// loop runs before the file has even been read to its end.
#include <sys/stat.h>

#include <QFile>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "preview_fixture.h"

namespace vurna::testing_support {
namespace {

class ChunkReadTest : public PreviewTest {};

TEST_F(ChunkReadTest, EventsRunBeforeTheFileIsReadToItsEnd) {
  open_window();
  // A pipe as the file: its second half is written only once the window's
  // event loop has run (or after a long wait, when it never does).
  const QString pipe = path(QStringLiteral("PIPE.VRN"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const std::string head = "SETPAGE(80,60,VERTICAL)\r\n" + std::string(20000, ' ') + "\r\nPRINT(a)\r\n";
  const std::string tail = "PAGE\r\nPRINT(b)\r\n";
  std::atomic<bool> served{false}, tail_written{false};
  std::thread writer([&] {
    std::ofstream out(pipe.toStdString(), std::ios::binary);  // waits for the reader
    out << head << std::flush;
    for (int i = 0; i < 1000 && !served; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    tail_written = true;
    out << tail << std::flush;
  });
  bool served_early = false;
  QTimer::singleShot(0, window, [&] {
    served_early = !tail_written;
    served = true;
  });
  window->set_report_path(pipe);
  window->PVW_readfile();
  writer.join();
  EXPECT_TRUE(served_early) << "the event loop waited for the whole file";
  EXPECT_EQ(window->report().page_count(), 2) << "and all of it was read";
}

}  // namespace
}  // namespace vurna::testing_support
