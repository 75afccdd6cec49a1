/*
 * Lays out the error dialog from fixed twip positions converted to pixels. It lists a report's
 * rejected lines through an ErrorListModel and shows the selected row's message beside them.
 * set_entries installs the model and connects the view's selection to show_selected_message. That
 * method finds the preview window again by the tag's number and asks its report for the message.
 * Copying is reached through an action with a shortcut, the list's context menu and an event
 * filter on the list, and each path ends in copy_lines or copy_all_lines. The accessors still work
 * when no entries were ever set.
 */
#include "preview/f_error.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <algorithm>

#include "preview/accessible.h"
#include "preview/error_list_model.h"
#include "preview/f_print.h"
#include "preview/glyphs.h"
#include "preview/screen_metrics.h"
#include "preview/window_lookup.h"

namespace vurna {

F_error::F_error(const WindowLookup& windows, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      windows_(windows) {
  // Positions are kept in twips; place converts a twip rectangle to pixels at the screen's scale.
  const double tpp = screen_twips_per_pixel();
  auto place = [tpp](QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(to_pixels(geom::Rect{left, top, width, height}, tpp));
  };
  setObjectName(QStringLiteral("F_error"));
  setWindowTitle(QStringLiteral("ERRORS"));
  setWindowIcon(program_icon());
  setModal(true);
  // The window system draws its frame outside this size.
  setFixedSize(to_pixels(geom::Rect{0, 0, 8100, 6075}, tpp).size());
  move(to_pixels(990, tpp), to_pixels(885, tpp));

  auto* label2 = new QLabel(QStringLiteral("There where several errors in your last printer commands."), this);
  label2->setObjectName(QStringLiteral("Label2"));
  label2->setFont(arial(9.75));
  place(label2, 480, 480, 7215, 375);

  b_list_ = new QListView(this);
  b_list_->setObjectName(QStringLiteral("b_list"));
  b_list_->setSelectionMode(QAbstractItemView::SingleSelection);
  b_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every line is one line of text: the view lays out a million of them
  // without asking the model about each.
  b_list_->setUniformItemSizes(true);
  // The filter takes Ctrl+C and the first arrow key from the list before the view acts on them.
  b_list_->installEventFilter(this);
  place(b_list_, 480, 1080, 3375, 3765);
  // Needs b_list_ to exist, since the actions are added to it.
  add_copy_actions();

  b_info_ = new QLabel(this);
  b_info_->setObjectName(QStringLiteral("b_info"));
  b_info_->setFont(arial(9.75));
  b_info_->setWordWrap(true);
  b_info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  b_info_->setFrameShape(QFrame::Box);
  b_info_->setFrameShadow(QFrame::Plain);
  b_info_->setLineWidth(1);
  b_info_->setMargin(2);
  b_info_->setAutoFillBackground(true);
  QPalette pal = b_info_->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  b_info_->setPalette(pal);
  place(b_info_, 4080, 1080, 3495, 3765);

  b_ok_ = new QPushButton(QStringLiteral("O.K."), this);
  b_ok_->setObjectName(QStringLiteral("b_ok"));
  b_ok_->setDefault(true);
  place(b_ok_, 480, 5280, 1335, 495);

  describe(label2, QStringLiteral("Errors"), label2->text());
  describe(b_list_, QStringLiteral("Rejected commands"),
           QStringLiteral("The rejected command lines; select one to read why it was rejected. "
                          "Ctrl+C copies it"));
  describe(b_info_, QStringLiteral("Why it was rejected"),
           QStringLiteral("The message of the selected line"));
  describe(b_ok_, QStringLiteral("O.K."), QStringLiteral("Closes the list"));
  // Tab goes from O.K. to the list. O.K. starts with the focus and is the default button, so Enter
  // closes the dialog.
  setTabOrder(b_ok_, b_list_);
  b_ok_->setFocus();
  // O.K. is filtered too, so an arrow pressed there can move into the list.
  b_ok_->installEventFilter(this);
  connect(b_ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void F_error::add_copy_actions() {
  auto* copy = new QAction(QStringLiteral("Copy"), this);
  copy->setShortcut(QKeySequence::Copy);
  // Added to the dialog as well as to the list, the shortcut works wherever the focus is inside
  // the dialog.
  copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(copy, &QAction::triggered, this, &F_error::copy_lines);
  auto* copy_all = new QAction(QStringLiteral("Copy all"), this);
  connect(copy_all, &QAction::triggered, this, &F_error::copy_all_lines);
  addAction(copy);
  b_list_->addAction(copy);
  b_list_->addAction(copy_all);
  b_list_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void F_error::set_entries(const ErrorList& entries) {
  auto* old = model_;
  // The new model is set before the old one is deleted, so the view never points at a deleted
  // model.
  model_ = new ErrorListModel(entries, this);
  b_list_->setModel(model_);
  delete old;
  // setModel gives the view a new selection model, so this connection must be made again after
  // each call.
  connect(b_list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &F_error::show_selected_message);
}

int F_error::line_count() const { return model_ != nullptr ? model_->rowCount() : 0; }

QString F_error::line(int row) const { return model_ != nullptr ? model_->line(row) : QString(); }

void F_error::select_line(int row) {
  if (model_ == nullptr) return;
  // Any row outside the list, such as -1, clears the selection instead.
  if (row < 0 || row >= model_->rowCount()) {
    b_list_->clearSelection();
    return;
  }
  // In single-selection mode, making a row current also selects it.
  b_list_->setCurrentIndex(model_->index(row));
}

int F_error::selected_line() const {
  if (model_ == nullptr) return -1;
  const QModelIndexList rows = b_list_->selectionModel()->selectedRows();
  // Selection is single, so at most one row is returned.
  return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void F_error::copy_lines() {
  if (model_ == nullptr) return;
  std::vector<int> rows;
  for (const QModelIndex& i : b_list_->selectionModel()->selectedRows()) rows.push_back(i.row());
  // With nothing selected, Copy takes every line.
  if (rows.empty()) return copy_all_lines();
  // Sorted so the clipboard follows the list's order.
  std::sort(rows.begin(), rows.end());
  QGuiApplication::clipboard()->setText(model_->copy_text(rows));
}

void F_error::copy_all_lines() {
  if (model_ != nullptr) QGuiApplication::clipboard()->setText(model_->copy_text_all());
}

// The list view copies only its current line's text on Ctrl+C by itself;
// the dialog's copy takes the key first. While no line is selected, the
// first Down or Up (on the list or on O.K.) selects line 1.
bool F_error::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Only on the list; elsewhere the dialog's Copy action handles the key.
  if (watched == b_list_ && key->matches(QKeySequence::Copy)) {
    copy_lines();
    return true;
  }
  const bool arrow = key->key() == Qt::Key_Down || key->key() == Qt::Key_Up;
  // Only for an unmodified arrow with nothing selected and at least one line. The event is
  // consumed, so the view does not move on to a second row.
  if (arrow && key->modifiers() == Qt::NoModifier && selected_line() < 0 && line_count() > 0) {
    b_list_->setFocus(Qt::OtherFocusReason);
    select_line(0);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void F_error::show_selected_message() {
  const int p = selected_line();
  QString message;
  if (p >= 0) {
    // The window is looked up anew each time, and if it is not found the message stays empty. The
    // report's messages are numbered from 1, so row 0 reads message 1.
    if (const F_PRINT* window = windows_.window_by_number(tag_.toInt()))
      message = QString::fromStdString(window->report().PVW_inferror(p + 1));
  }
  b_info_->setText(message);
}

}  // namespace vurna
