// The progress box of a print from a window: what it shows, how often it is
// brought up to date, and Cancel.
#include <gtest/gtest.h>

#include <QProgressDialog>
#include <QWidget>
#include <chrono>
#include <memory>
#include <vector>

#include "preview/print_progress.h"

namespace vurna::test {
namespace {

using std::chrono::milliseconds;

QString label_for(int64_t done, int64_t total) {
  return QStringLiteral("Printing page %1 of %2 ...").arg(done).arg(total);
}

struct Cadence {
  const char* name;
  milliseconds show_every;
  int64_t total;
  // The page shown after each page done, 1 to total.
  std::vector<int64_t> shown;
};

class PrintProgressCadence : public ::testing::TestWithParam<Cadence> {};

TEST_P(PrintProgressCadence, ShowsTheFirstTheLastAndPagesWhenDue) {
  const Cadence& c = GetParam();
  QWidget window;
  window.show();
  PrintProgressBox progress(&window, c.show_every);
  auto* box = window.findChild<QProgressDialog*>();
  ASSERT_NE(box, nullptr);
  for (int64_t done = 1; done <= c.total; ++done) {
    ASSERT_TRUE(progress.advance(done, c.total));
    const int64_t shown = c.shown[static_cast<size_t>(done - 1)];
    EXPECT_EQ(box->labelText(), label_for(shown, c.total)) << "after page " << done;
    EXPECT_EQ(box->value(), shown) << "after page " << done;
  }
  EXPECT_EQ(box->maximum(), c.total);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PrintProgressCadence,
    ::testing::Values(
        // An interval that never passes: only the first and the last page.
        Cadence{"never_due", milliseconds(3600 * 1000), 6, {1, 1, 1, 1, 1, 6}},
        // No interval: every page.
        Cadence{"always_due", milliseconds(0), 4, {1, 2, 3, 4}},
        Cadence{"one_page", milliseconds(3600 * 1000), 1, {1}}),
    [](const ::testing::TestParamInfo<Cadence>& i) { return std::string(i.param.name); });

TEST(PrintProgressTest, CancelStopsTheJobBetweenShownPagesAndDuringTheLookBeforeThem) {
  const struct {
    const char* name;
    int64_t total;  // 0 while the report is looked through
  } cases[] = {{"between shown pages", 100}, {"during the look", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.show();
    PrintProgressBox progress(&window, milliseconds(3600 * 1000));
    auto* box = window.findChild<QProgressDialog*>();
    ASSERT_NE(box, nullptr);
    const int64_t first = c.total == 0 ? 0 : 1;
    ASSERT_TRUE(progress.advance(first, c.total));
    box->cancel();
    EXPECT_FALSE(progress.advance(first * 2, c.total));
    EXPECT_FALSE(progress.advance(first * 3, c.total));
  }
}

TEST(PrintProgressTest, TheLookBeforeTheFirstPageRunsTheBarWithoutACount) {
  auto window = std::make_unique<QWidget>();
  window->show();
  PrintProgressBox progress(window.get(), milliseconds(3600 * 1000));
  QProgressDialog* box = window->findChild<QProgressDialog*>();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(progress.advance(0, 0));
    EXPECT_EQ(box->labelText(), QStringLiteral("Printing ..."));
    EXPECT_EQ(box->maximum(), 0);  // a bar that runs without a count
  }
  // The first page shows at once, however short the look was.
  ASSERT_TRUE(progress.advance(1, 5));
  EXPECT_EQ(box->labelText(), label_for(1, 5));
  EXPECT_EQ(box->maximum(), 5);
}

TEST(PrintProgressTest, AGoneWindowStopsTheJob) {
  auto window = std::make_unique<QWidget>();
  window->show();
  PrintProgressBox progress(window.get());
  ASSERT_TRUE(progress.advance(1, 3));
  window.reset();  // takes the box with it
  EXPECT_FALSE(progress.advance(2, 3));
}

}  // namespace
}  // namespace vurna::test
