// The one guard for calls that serve the event loop: it tells whether the
// window outlived the call, and stops a long job when the window goes or
// closes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include "preview/window_life.h"

using namespace vurna;

TEST(WindowLife, SaysTheWindowSurvivedACallThatLeftItAlone) {
  QWidget window;
  const WindowLife life(&window);
  int calls = 0;
  EXPECT_TRUE(life.survives([&] { ++calls; }));
  EXPECT_EQ(calls, 1);
}

TEST(WindowLife, SaysTheWindowIsGoneWhenItWasDeletedDuringTheCall) {
  auto* window = new QWidget;
  const WindowLife life(window);
  EXPECT_FALSE(life.survives([&] { delete window; }));
}

TEST(WindowLife, SaysTheWindowIsGoneWhenTheEventLoopDeletedIt) {
  auto* window = new QWidget;
  const WindowLife life(window);
  EXPECT_FALSE(life.survives([&] {
    window->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }));
}

TEST(WindowLife, LongJobGoesOnUntilItsStopIsSet) {
  QWidget window;
  const WindowLife life(&window);
  bool stop = false;
  const auto go_on = life.while_open(stop);
  EXPECT_TRUE(go_on());
  stop = true;
  EXPECT_FALSE(go_on());
}

TEST(WindowLife, LongJobStopsWhenTheWindowIsDeletedWithoutReadingItsStop) {
  auto* window = new QWidget;
  auto* stop = new bool(false);
  const WindowLife life(window);
  const auto go_on = life.while_open(*stop);
  delete window;
  delete stop;  // the stop went with the window; it must not be read
  EXPECT_FALSE(go_on());
}
