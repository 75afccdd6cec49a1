/*
 * Checks the pacer that a read calls between lines. Its first call runs pending events. After that
 * it looks at the clock only every N calls, where N is the first constructor argument, and runs
 * the event loop again only once the second argument's milliseconds have passed since the last
 * run.
 */
#include "preview/read_pacer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace vurna {
namespace {

TEST(ReadPacer, FirstCallRunsTheEventLoop) {
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  ReadPacer pacer(256, 1000);
  pacer.between_lines();
  EXPECT_TRUE(ran);
  EXPECT_EQ(pacer.yields(), 1);
}

TEST(ReadPacer, LooksAtTheClockOnlyEveryFewLines) {
  ReadPacer pacer(100, 0);  // any time is long enough
  pacer.between_lines();
  // These are calls 2 to 100, one short of the hundred lines since the first run, so the clock is
  // not read and no yield happens.
  for (int i = 0; i < 99; ++i) pacer.between_lines();
  EXPECT_EQ(pacer.yields(), 1);
  pacer.between_lines();
  EXPECT_EQ(pacer.yields(), 2);
}

TEST(ReadPacer, WaitsForTheIntervalBetweenRuns) {
  ReadPacer pacer(1, 40);
  pacer.between_lines();
  // With a count of 1 the clock is read on every line, but a thousand calls take far less than 40
  // ms.
  for (int i = 0; i < 1000; ++i) pacer.between_lines();
  EXPECT_EQ(pacer.yields(), 1);  // well within 40 ms
  // After 50 ms the next line's clock check finds the interval over.
  QThread::msleep(50);
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  pacer.between_lines();
  EXPECT_EQ(pacer.yields(), 2);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace vurna
