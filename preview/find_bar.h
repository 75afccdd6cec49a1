// The preview window's find bar: a text field, the "n of m" count, previous
// and next buttons, a case switch and a close button. It searches the
// report's texts (TextFinder) and tells the window which occurrence to show;
// all occurrences are counted a slice at a time between events, so typing
// never waits for a big report.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "preview/text_finder.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace vurna {

class FindBar : public QWidget {
  Q_OBJECT
 public:
  // page_shown: the page the window shows, where a new search starts.
  FindBar(const Report& report, std::function<int32_t()> page_shown, QWidget* parent);
  ~FindBar() override;

  // Shows the bar with its last query selected, ready for typing; nothing
  // is searched and the page stays.
  void open();
  // Hides the bar and forgets the occurrence shown.
  void close_bar();

  // Opens the bar and searches for text as if it had been typed.
  void search(const QString& text, bool match_case);
  void find_next() { step(false); }
  void find_previous() { step(true); }

  // The report was rebuilt or grew: what was found no longer holds.
  void report_changed();

  TextMatch current() const { return current_; }
  // The occurrences of the query in force on page p, at most
  // kMostMarksPerPage of them; none while nothing is found.
  std::vector<TextMatch> matches_on_page(int32_t p) const;
  static constexpr size_t kMostMarksPerPage = 2000;
  bool counting() const;
  int64_t total() const;
  // "n of m", "0 of 0", or "…" while counting.
  QString count_text() const;

  QLineEdit* field() const { return field_; }

 signals:
  // Show this occurrence (or none, when m is empty).
  void show_match(vurna::TextMatch m);
  // The bar was hidden and is shown now: the window makes room for it.
  void opened();
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The query was edited or its case switch changed.
  void query_changed();
  // Searches the query afresh from `from`, or from the page shown when
  // from is empty (backwards: the last occurrence before that page).
  void restart(TextMatch from = {}, bool backwards = false);
  void step(bool backwards);
  bool on_page_shown(const TextMatch& m) const;
  // The first occurrence from the page shown on, or the last before it.
  TextMatch from_page_shown(bool backwards) const;
  void count_slice();
  void update_count();
  // Shows a hidden bar and tells the window, which lays it out.
  void show_bar();

  const Report& report_;
  std::function<int32_t()> page_shown_;
  std::unique_ptr<TextFinder> finder_;
  MissingQuery missing_;
  MatchCounter counter_;
  TextMatch current_;
  bool stale_ = true;
  bool slice_pending_ = false;
  bool marked_missing_ = false;

  QLineEdit* field_ = nullptr;
  QLabel* count_ = nullptr;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
  QCheckBox* match_case_ = nullptr;
  QToolButton* close_ = nullptr;
};

}  // namespace vurna
