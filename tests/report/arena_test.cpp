// The memory under a report: texts and item blocks must stay put and intact
// while the report grows from small chunks into huge-page chunks, and come
// back empty after a restart.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "report/arena.h"
#include "report/report.h"

using namespace vurna;

namespace {

// A text whose length and bytes depend on i; some lengths cross the size at
// which a text gets a chunk of its own.
std::string text_for(int i) {
  static const int lengths[] = {0, 1, 15, 16, 17, 100, 4095, 16383, 16384, 40000};
  const int n = lengths[i % 10];
  std::string s(static_cast<size_t>(n), ' ');
  for (int k = 0; k < n; ++k) s[static_cast<size_t>(k)] = static_cast<char>('a' + (i + k) % 26);
  return s;
}

}  // namespace

TEST(Arena, TextsStayIntactWhileTheArenaGrowsPastSmallChunks) {
  Arena arena;
  std::vector<std::string_view> views;
  int i = 0;
  for (; arena.bytes_reserved() < 24u * 1024 * 1024; ++i) {
    views.push_back(arena.store(text_for(i)));
    void* block = arena.allocate(1000 + static_cast<size_t>(i % 7));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << "block " << i;
    std::memset(block, 0xAB, 1000);  // must not land on a stored text
  }
  ASSERT_GT(i, 100);
  for (int k = 0; k < i; ++k) ASSERT_EQ(views[static_cast<size_t>(k)], text_for(k)) << "text " << k;

  Arena moved(std::move(arena));
  EXPECT_EQ(views[7], text_for(7));  // moving keeps every piece where it is
  EXPECT_EQ(arena.bytes_reserved(), 0u);
  moved.clear();
  EXPECT_EQ(moved.bytes_reserved(), 0u);
  EXPECT_EQ(moved.store("again"), "again");
}

TEST(Arena, LargeReportKeepsEveryItemAndStartsOverEmpty) {
  Report r;
  r.RPT_start(80, 60, "VERTICAL");
  constexpr int kItems = 300000;  // several item blocks, well past the small chunks
  for (int i = 0; i < kItems; ++i) {
    const std::string col = std::to_string(i);
    if (i % 3 == 0) r.RPT_printat(col, "Line of text number " + col);
    else if (i % 3 == 1) r.RPT_gotoxy(col, "12");
    else r.RPT_page();
  }
  ASSERT_EQ(r.item_count(), kItems);
  for (int i = 0; i < kItems; i += 997) {
    const ReportItem it = r.item(i + 1);
    const std::string col = std::to_string(i);
    if (i % 3 == 0) {
      EXPECT_EQ(it.kind, ItemKind::PrintAt);
      EXPECT_EQ(it.arg1, "Line of text number " + col);
      EXPECT_EQ(it.arg2, col);
    } else if (i % 3 == 1) {
      EXPECT_EQ(it.kind, ItemKind::GotoXY);
      EXPECT_EQ(it.arg1, col);
    } else {
      EXPECT_EQ(it.kind, ItemKind::Page);
    }
    EXPECT_EQ(it.page, i / 3 + 1);
  }
  const size_t grown = r.storage_bytes();
  EXPECT_GT(grown, 300000u * 16);

  r.RPT_start(80, 60, "VERTICAL");
  EXPECT_EQ(r.item_count(), 0);
  EXPECT_LT(r.storage_bytes(), grown / 10);  // the items' and texts' memory is given back
  r.RPT_print("after the restart, a text longer than fifteen bytes");
  EXPECT_EQ(r.item(1).arg1, "after the restart, a text longer than fifteen bytes");
}
