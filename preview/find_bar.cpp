#include "preview/find_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace vurna {

namespace {

constexpr int32_t kItemsPerCheck = 8192;  // items counted between looks at the clock
constexpr int kSliceMs = 12;              // counting time before events run again

template <typename W>
W* accessible(W* w, const char* name, const QString& title, const QString& description) {
  w->setObjectName(QLatin1String(name));
  w->setAccessibleName(title);
  w->setAccessibleDescription(description);
  return w;
}

}  // namespace

FindBar::FindBar(const Report& report, std::function<int32_t()> first_item_shown,
                 QWidget* parent)
    : QWidget(parent), report_(report), first_item_shown_(std::move(first_item_shown)) {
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
  connect(field_, &QLineEdit::textEdited, this, &FindBar::restart);
  connect(match_case_, &QCheckBox::toggled, this, &FindBar::restart);
  connect(previous_, &QToolButton::clicked, this, &FindBar::find_previous);
  connect(next_, &QToolButton::clicked, this, &FindBar::find_next);
  connect(close_, &QToolButton::clicked, this, &FindBar::close_bar);
  hide();
}

FindBar::~FindBar() = default;

void FindBar::open() {
  const bool was_visible = isVisible();
  show();
  field_->setFocus(Qt::ShortcutFocusReason);
  field_->selectAll();
  if (!was_visible && !field_->text().isEmpty()) restart();
}

void FindBar::search(const QString& text, bool match_case) {
  show();
  field_->setText(text);
  const QSignalBlocker quiet(match_case_);
  match_case_->setChecked(match_case);
  restart();
}

void FindBar::close_bar() {
  hide();
  current_ = {};
  stale_ = true;
  emit show_match({});
  emit closed();
}

void FindBar::report_changed() {
  if (stale_ && !current_) return;  // nothing found yet to forget
  current_ = {};
  stale_ = true;
  counter_.restart(0);
  update_count();
}

bool FindBar::counting() const { return finder_ && !stale_ && !counter_.done(); }

int64_t FindBar::total() const { return counter_.total(); }

void FindBar::restart() {
  finder_ = std::make_unique<TextFinder>(field_->text(), match_case_->isChecked());
  stale_ = false;
  counter_.restart(report_.item_count());
  // A longer query still matching where the last one stood stays there.
  const TextMatch from = current_;
  current_ = from ? finder_->first_from(report_, from.item, from.offset)
                  : finder_->first_from(report_, first_item_shown_(), 0);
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
  if (stale_ || !finder_) {
    restart();
    return;
  }
  current_ = finder_->next(report_, current_, backwards);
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
  count_->setText(count_text());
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
