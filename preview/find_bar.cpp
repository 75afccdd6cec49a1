#include "preview/find_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <climits>

#include "preview/accessible.h"

namespace vurna {

namespace {

constexpr int32_t kItemsPerCheck = 8192;  // items counted between looks at the clock
constexpr int kSliceMs = 12;              // counting time before events run again

template <typename W>
W* accessible(W* w, const char* name, const QString& title, const QString& description) {
  w->setObjectName(QLatin1String(name));
  describe(w, title, description);
  return w;
}

}  // namespace

FindBar::FindBar(const Report& report, std::function<int32_t()> page_shown, QWidget* parent)
    : QWidget(parent), report_(report), page_shown_(std::move(page_shown)) {
  setObjectName(QStringLiteral("find_bar"));
  setAccessibleName(QStringLiteral("Find bar"));
  setAccessibleDescription(QStringLiteral("Finds text in the report"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(4);

  auto* label = new QLabel(QStringLiteral("Find:"), this);
  field_ = accessible(new QLineEdit(this), "find_text", QStringLiteral("Find text"),
                      QStringLiteral("Text to find in the report; Enter finds the next, "
                                     "Shift+Enter the previous"));
  field_->setClearButtonEnabled(true);
  // The field's own clear button: a name for screen readers.
  if (auto* clear = field_->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
    clear->setText(QStringLiteral("Clear"));
    clear->setToolTip(QStringLiteral("Clears the text to find"));
  }
  // Room for 15 characters beside the clear button at the least window size.
  field_->setMinimumWidth(field_->fontMetrics().horizontalAdvance(QString(15, QLatin1Char('n'))) +
                          field_->sizeHint().height() + 12);
  label->setBuddy(field_);
  count_ = accessible(new QLabel(this), "find_count", QStringLiteral("Matches"),
                      QStringLiteral("Which match is shown, of how many"));
  count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance(QStringLiteral("0000000 of 0000000")));
  previous_ = accessible(new QToolButton(this), "find_previous", QStringLiteral("Previous match"),
                         QStringLiteral("Goes to the previous match (Shift+Enter)"));
  previous_->setArrowType(Qt::UpArrow);
  next_ = accessible(new QToolButton(this), "find_next", QStringLiteral("Next match"),
                     QStringLiteral("Goes to the next match (Enter)"));
  next_->setArrowType(Qt::DownArrow);
  match_case_ = accessible(new QCheckBox(QStringLiteral("Match case"), this), "find_case",
                           QStringLiteral("Match case"),
                           QStringLiteral("Finds only text in the same upper and lower case"));
  close_ = accessible(new QToolButton(this), "find_close", QStringLiteral("Close find bar"),
                      QStringLiteral("Hides the find bar (Escape)"));
  close_->setText(QStringLiteral("\u00D7"));
  close_->setAutoRaise(true);

  row->addWidget(label);
  row->addWidget(field_, 1);
  row->addWidget(count_);
  row->addWidget(previous_);
  row->addWidget(next_);
  row->addWidget(match_case_);
  row->addWidget(close_);

  field_->installEventFilter(this);
  // The switch is ticked by a click or by Tab and Space; the typing goes on
  // in the field.
  match_case_->setFocusPolicy(Qt::TabFocus);
  connect(field_, &QLineEdit::textEdited, this, &FindBar::query_changed);
  connect(match_case_, &QCheckBox::toggled, this, &FindBar::query_changed);
  connect(previous_, &QToolButton::clicked, this, &FindBar::find_previous);
  connect(next_, &QToolButton::clicked, this, &FindBar::find_next);
  connect(close_, &QToolButton::clicked, this, &FindBar::close_bar);
  hide();
}

FindBar::~FindBar() = default;

void FindBar::show_bar() {
  if (!isHidden()) return;
  show();
  emit opened();
}

void FindBar::open() {
  show_bar();
  field_->setFocus(Qt::ShortcutFocusReason);
  field_->selectAll();
}

void FindBar::search(const QString& text, bool match_case) {
  show_bar();
  field_->setText(text);
  const QSignalBlocker quiet(match_case_);
  match_case_->setChecked(match_case);
  restart();
}

bool FindBar::on_page_shown(const TextMatch& m) const {
  return m && m.item <= report_.item_count() && report_.item(m.item).page == page_shown_();
}

TextMatch FindBar::from_page_shown(bool backwards) const {
  const int32_t n = report_.item_count();
  const int32_t page = std::clamp(page_shown_(), 1, report_.page_count());
  const int32_t start = report_.page_start(page);
  if (!backwards || n <= 0) return finder_->first_from(report_, start, 0);
  // The last occurrence before the page: the one before its first item, or
  // before the end of the report when the page holds no item yet.
  return start <= n ? finder_->next(report_, {start, 0, 0}, true)
                    : finder_->next(report_, {n, INT32_MAX, 0}, true);
}

// A query typed on from the last one stays at its occurrence while that is
// on the page shown; any other query searches from the page shown.
void FindBar::query_changed() {
  const bool extends = finder_ && !stale_ && finder_->extended_by(field_->text(), match_case_->isChecked());
  restart(extends && on_page_shown(current_) ? current_ : TextMatch{});
}

void FindBar::close_bar() {
  hide();
  current_ = {};
  stale_ = true;
  update_count();  // no count until the next search
  emit show_match({});
  emit closed();
}

void FindBar::report_changed() {
  missing_.forget();
  if (stale_ && !current_) return;  // nothing found yet to forget
  current_ = {};
  stale_ = true;
  counter_.restart(0);
  update_count();
}

std::vector<TextMatch> FindBar::matches_on_page(int32_t p) const {
  std::vector<TextMatch> found;
  if (!finder_ || stale_ || !current_ || finder_->empty() || p < 1 || p > report_.page_count())
    return found;
  const int32_t first = report_.page_start(p);
  const int32_t last = p < report_.page_count() ? report_.page_start(p + 1) - 1 : report_.item_count();
  for (int32_t i = first; i <= last && found.size() < kMostMarksPerPage; ++i) {
    for (const TextMatch& m : finder_->matches_in(shown_text(report_.item(i)), i)) {
      if (found.size() == kMostMarksPerPage) break;
      found.push_back(m);
    }
  }
  return found;
}

bool FindBar::counting() const { return finder_ && !stale_ && !counter_.done(); }

int64_t FindBar::total() const { return counter_.total(); }

void FindBar::restart(TextMatch from, bool backwards) {
  const QString query = field_->text();
  const bool match_case = match_case_->isChecked();
  finder_ = std::make_unique<TextFinder>(query, match_case);
  stale_ = false;
  if (missing_.covers(query, match_case)) {
    // It holds a query that matched nothing: it matches nothing either.
    counter_.restart(0);
    current_ = {};
    emit show_match(current_);
    update_count();
    return;
  }
  counter_.restart(report_.item_count());
  current_ = from ? finder_->first_from(report_, from.item, from.offset) : from_page_shown(backwards);
  // Every search goes round the whole report: nothing found is nowhere.
  if (!current_ && !finder_->empty()) missing_.remember(query, match_case);
  emit show_match(current_);
  update_count();
  if (!slice_pending_ && !finder_->empty()) {
    slice_pending_ = true;
    QTimer::singleShot(0, this, &FindBar::count_slice);
  }
}

void FindBar::step(bool backwards) {
  if (!isVisible()) {
    open();
    return;
  }
  // After the bar was opened again or the user turned the page, the next
  // occurrence is the one after (or before) the page shown.
  if (stale_ || !finder_) {
    restart({}, backwards);
    return;
  }
  current_ = on_page_shown(current_) ? finder_->next(report_, current_, backwards)
                                     : from_page_shown(backwards);
  emit show_match(current_);
  update_count();
}

void FindBar::count_slice() {
  slice_pending_ = false;
  if (!finder_ || stale_ || counter_.done()) return;
  QElapsedTimer clock;
  clock.start();
  while (!counter_.count_some(*finder_, report_, kItemsPerCheck) && clock.elapsed() < kSliceMs) {
  }
  if (!counter_.done()) {
    slice_pending_ = true;
    QTimer::singleShot(0, this, &FindBar::count_slice);
  }
  update_count();
}

QString FindBar::count_text() const {
  if (!finder_ || stale_ || finder_->empty()) return {};
  if (!counter_.done()) return QStringLiteral("\u2026");
  const int64_t n = counter_.ordinal(*finder_, report_, current_);
  return QStringLiteral("%1 of %2").arg(n).arg(counter_.total());
}

void FindBar::update_count() {
  const QString text = count_text();
  count_->setText(text);
  // A screen reader hears the count change with the label's name.
  count_->setAccessibleName(text.isEmpty() ? QStringLiteral("Matches")
                                           : QStringLiteral("Matches: ") + text);
  const bool missing = finder_ && !stale_ && !finder_->empty() && !current_;
  if (missing == marked_missing_) return;
  marked_missing_ = missing;
  field_->setStyleSheet(missing ? QStringLiteral("QLineEdit { background: #ffd0d0; }") : QString());
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      step(key->modifiers() & Qt::ShiftModifier);
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      close_bar();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vurna
