// A big report file serves the window from its first chunk on: the event
// loop runs while the file is still being read, before any of its lines
// has replaced the report on show.
#include <QTimer>

#include "tests/support/preview_fixture.h"

namespace vurna::test {
namespace {

class ChunkReadTest : public PreviewTest {};

TEST_F(ChunkReadTest, EventsRunWhileTheFileIsStillBeingRead) {
  open_window();
  dialogs.file_answers.push_back(accept_file(write_file(QStringLiteral("P.VRN"), pages_report(3))));
  window->PVW_openfile();
  const int32_t old_items = window->report().item_count();
  ASSERT_EQ(window->report().page_count(), 3);
  // Many chunks of file: 300,000 lines.
  const QString big = write_file(QStringLiteral("BIG.VRN"), long_report(300000));
  bool ran = false, reading = false;
  int32_t items_then = -1, pages_then = -1;
  QTimer::singleShot(0, window, [&] {
    ran = true;
    reading = window->reading();
    items_then = window->report().item_count();
    pages_then = window->report().page_count();
  });
  window->set_report_path(big);
  window->PVW_readfile();
  ASSERT_TRUE(ran);
  EXPECT_TRUE(reading);
  EXPECT_EQ(pages_then, 3) << "the report on show was still the old one";
  EXPECT_EQ(items_then, old_items);
  EXPECT_EQ(window->report().page_count(), 300000 / 50) << "and the whole file came in";
}

}  // namespace
}  // namespace vurna::test
