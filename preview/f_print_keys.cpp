// The window's keys: copying the selected text, zoom steps and fitted
// views, scrolling by line and by screen, find and go to page, closing; and
// the accessible names of its controls.
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>

#include "preview/accessible.h"
#include "preview/f_print.h"
#include "preview/find_bar.h"
#include "preview/hint_controller.h"
#include "preview/sheet_widget.h"
#include "preview/thumbnail_panel.h"
#include "preview/zoom_box.h"
#include "preview/window_actions.h"

namespace vurna {

// Builds the Edit menu; its three actions also serve as the sheet's context menu, so the menu and
// the right click stay in step through the same QAction objects.
void F_PRINT::build_edit_menu() {
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName(QStringLiteral("m_edit"));
  QAction* copy = edit->addAction(QStringLiteral("&Copy"));
  copy->setObjectName(QStringLiteral("m_copy"));
  // command_keys is given the platform's standard Copy sequence and Ctrl+C as the listed keys.
  copy->setShortcuts(command_keys(QKeySequence::Copy, {QKeySequence(Qt::CTRL | Qt::Key_C)}));
  // Greyed while nothing is selected.
  copy->setEnabled(false);
  // The signal's bool goes straight to setEnabled, so Copy follows the view's selection state.
  connect(&view_, &SheetView::selection_changed, copy, &QAction::setEnabled);
  connect(copy, &QAction::triggered, &view_, &SheetView::copy_selection);
  QAction* all = edit->addAction(QStringLiteral("Select &All"));
  all->setObjectName(QStringLiteral("m_selectall"));
  all->setShortcuts(command_keys(QKeySequence::SelectAll, {QKeySequence(Qt::CTRL | Qt::Key_A)}));
  connect(all, &QAction::triggered, &view_, &SheetView::select_all);
  QAction* page = edit->addAction(QStringLiteral("Copy &page as text"));
  page->setObjectName(QStringLiteral("m_copypage"));
  connect(page, &QAction::triggered, &view_, &SheetView::copy_page);
  // The sheet's context menu: the same commands.
  Hoja_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The order here sets the context menu's order: Copy, Copy page as text, Select All.
  Hoja_->addActions({copy, page, all});
}

// Builds the View menu: zoom steps and fitted views, thumbnails, page turning, go to page and
// find.
void F_PRINT::build_view_menu() {
  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("m_view"));
  // Makes one named action with its keys and returns it, so the page items and Thumbnails can be
  // kept in members.
  auto item = [&](const char* name, const QString& text, const QList<QKeySequence>& keys) {
    QAction* a = view->addAction(text);
    a->setObjectName(QLatin1String(name));
    a->setShortcuts(keys);
    return a;
  };
  // Connects an item's triggered to a slot that is either a lambda or a member function of
  // F_PRINT; the checked flag that triggered carries is dropped, since none of the slots takes it.
  auto command = [&](const char* name, const QString& text, const QList<QKeySequence>& keys,
                     auto slot) { connect(item(name, text, keys), &QAction::triggered, this, slot); };
  // Ctrl+= sits beside Ctrl+Plus because on many keyboards Plus needs Shift and shares its key
  // with the equals sign.
  command("m_zoomin", QStringLiteral("Zoom &In"),
          command_keys(QKeySequence::ZoomIn, {QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                              QKeySequence(Qt::CTRL | Qt::Key_Equal)}),
          [this] { view_.step_in(); });
  command("m_zoomout", QStringLiteral("Zoom &Out"),
          command_keys(QKeySequence::ZoomOut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}),
          [this] { view_.step_out(); });
  command("m_fullsize", QStringLiteral("&Full Size"), {QKeySequence(Qt::CTRL | Qt::Key_0)},
          [this] { view_.full_size(); });
  command("m_fitwidth", QStringLiteral("Fit &Width"), {QKeySequence(Qt::CTRL | Qt::Key_2)},
          [this] { view_.fit_width(); });
  command("m_fitpage", QStringLiteral("Fit &Page"), {QKeySequence(Qt::CTRL | Qt::Key_3)},
          [this] { view_.fit_page(); });
  command("m_zoombox", QStringLiteral("&Zoom ..."), {QKeySequence(Qt::CTRL | Qt::Key_L)},
          &F_PRINT::focus_zoom_box);
  // Checkable, so F9 flips it; its toggled signal drives show_thumbnails.
  m_thumbnails_ = item("m_thumbnails", QStringLiteral("&Thumbnails"), {QKeySequence(Qt::Key_F9)});
  m_thumbnails_->setCheckable(true);
  connect(m_thumbnails_, &QAction::toggled, this, &F_PRINT::show_thumbnails);
  view->addSeparator();
  m_first_ = item("m_first", QStringLiteral("F&irst Page"), {QKeySequence(Qt::Key_Home)});
  m_previous_ = item("m_previous", QStringLiteral("P&revious Page"), {QKeySequence(Qt::Key_PageUp)});
  m_next_ = item("m_next", QStringLiteral("&Next Page"), {QKeySequence(Qt::Key_PageDown)});
  m_last_ = item("m_last", QStringLiteral("&Last Page"), {QKeySequence(Qt::Key_End)});
  command("m_goto", QStringLiteral("&Go to Page ..."), {QKeySequence(Qt::CTRL | Qt::Key_G)},
          &F_PRINT::start_page_entry);
  view->addSeparator();
  command("m_find", QStringLiteral("Fin&d ..."),
          command_keys(QKeySequence::Find, {QKeySequence(Qt::CTRL | Qt::Key_F)}),
          &F_PRINT::open_find);
  command("m_findnext", QStringLiteral("Find Ne&xt"),
          command_keys(QKeySequence::FindNext, {QKeySequence(Qt::Key_F3)}),
          [this] { find_bar_->find_next(); });
  command("m_findprevious", QStringLiteral("Find Pre&vious"),
          command_keys(QKeySequence::FindPrevious, {QKeySequence(Qt::SHIFT | Qt::Key_F3)}),
          [this] { find_bar_->find_previous(); });
}

// Keys with no menu item, as shortcuts on the window; each only hands on to the view or to
// escape_pressed.
void F_PRINT::build_keys() {
  auto key = [&](QKeySequence k, auto slot) {
    connect(new QShortcut(k, this), &QShortcut::activated, this, slot);
  };
  // scroll_by takes the vertical step first, then the horizontal one.
  key(QKeySequence(Qt::Key_Up), [this] { view_.scroll_by(-1, 0); });
  key(QKeySequence(Qt::Key_Down), [this] { view_.scroll_by(1, 0); });
  key(QKeySequence(Qt::Key_Left), [this] { view_.scroll_by(0, -1); });
  key(QKeySequence(Qt::Key_Right), [this] { view_.scroll_by(0, 1); });
  // A focused button is spared this: the event filter accepts Space's ShortcutOverride for
  // buttons, so the button gets the key instead of the sheet scrolling.
  key(QKeySequence(Qt::Key_Space), [this] { view_.scroll_screen(false); });
  key(QKeySequence(Qt::SHIFT | Qt::Key_Space), [this] { view_.scroll_screen(true); });
  // One Escape undoes one thing, in the order escape_pressed checks them.
  key(QKeySequence(Qt::Key_Escape), [this] { escape_pressed(); });
  // Ctrl+Home and Ctrl+End go to the report's very top and foot; plain Home and End only turn to
  // the first or last page.
  key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { view_.first_page_top(); });
  key(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { view_.last_page_foot(); });
}

// Gives each control a short name and a longer text; hints_ must exist before this runs, as its
// box is described too.
void F_PRINT::describe_controls() {
  describe(b_open_, QStringLiteral("Open File"), QStringLiteral("Load from disk ..."));
  describe(b_save_, QStringLiteral("Save File"), QStringLiteral("Save to disk ..."));
  describe(b_print_, QStringLiteral("Print"), QStringLiteral("Send to the Printer ..."));
  describe(B_pag_, QStringLiteral("Page"),
           QStringLiteral("The page shown and the number of pages; click it or press Ctrl+G "
                          "to type a page number"));
  describe(Marco_, QStringLiteral("Page view"), QStringLiteral("The frame that shows the sheet"));
  describe(Hoja_, QStringLiteral("Sheet"),
           QStringLiteral("The report's page: click it to zoom in or out, drag it to move it; "
                          "Shift+drag or double-click selects text, Ctrl+C copies it"));
  describe(Sombrav_, QStringLiteral("Shadow"), QStringLiteral("The sheet's shadow"));
  describe(Sombrah_, QStringLiteral("Shadow"), QStringLiteral("The sheet's shadow"));
  describe(B_despv_, QStringLiteral("Vertical scroll bar"),
           QStringLiteral("Scrolls the sheet up and down"));
  describe(B_desph_, QStringLiteral("Horizontal scroll bar"),
           QStringLiteral("Scrolls the sheet left and right"));
  describe(B_first_, QStringLiteral("First page"), QStringLiteral("Goes to the first page (Home)"));
  describe(B_up_, QStringLiteral("Previous page"),
           QStringLiteral("Goes to the previous page (Page Up)"));
  describe(b_down_, QStringLiteral("Next page"), QStringLiteral("Goes to the next page (Page Down)"));
  describe(B_last_, QStringLiteral("Last page"), QStringLiteral("Goes to the last page (End)"));
  describe(hints_->box(), QStringLiteral("Hint"), QStringLiteral("What the button under the pointer does"));
  describe(Pic_, QStringLiteral("Picture holder"), QStringLiteral("Measures pictures; not shown"));
  describe(ICO_out_, QStringLiteral("Zoom out pointer"), QStringLiteral("Not shown"));
  describe(ICO_in_, QStringLiteral("Zoom in pointer"), QStringLiteral("Not shown"));
  describe(zoom_box_, QStringLiteral("Zoom"),
           QStringLiteral("The zoom in percent of full size, or the fitted view; pick a step or "
                          "a view, or type a percentage and press Enter"));
  describe(thumbs_, QStringLiteral("Thumbnails"),
           QStringLiteral("A small picture of every page; click one to turn to that page (F9)"));
  describe(viewport_, QStringLiteral("Page view"), QStringLiteral("The inside of the frame"));
  describe(client_, QStringLiteral("Preview"), QStringLiteral("One report, page by page"));
}

void F_PRINT::show_thumbnails(bool on) {
  // setChecked emits toggled, which calls this again with the same value. That inner call does the
  // work; then this outer one finds thumbs_->isVisible() == on and returns at the next line.
  if (m_thumbnails_->isChecked() != on) m_thumbnails_->setChecked(on);  // comes back here
  // Nothing to do when the panel is already as asked, so repeated calls lay nothing out twice.
  if (thumbs_->isVisible() == on) return;
  // Marks the page shown before the panel appears, so it opens on that page.
  if (on) thumbs_->set_current(view_.current_page());
  thumbs_->setVisible(on);
  // The least size counts the panel's width only while it is visible, so it is worked out after
  // setVisible; apply_layout then moves the frame right by the panel.
  update_minimum_size();
  apply_layout();
}

// The zoom box takes the keys with its text selected, ready for a
// percentage; Enter or Escape gives them back to the sheet.
void F_PRINT::focus_zoom_box() {
  // place_zoom_box hides the box when the window is too narrow for it; a hidden box gets no focus.
  if (!zoom_box_->isVisible()) return;
  zoom_box_->setFocus(Qt::ShortcutFocusReason);
  // Selecting all lets a typed percentage replace the shown value rather than add to it.
  zoom_box_->lineEdit()->selectAll();
}

// Called for the window's Escape shortcut; checks the states from the most recent kind of entry
// down to the selection, and handles only the first that applies.
void F_PRINT::escape_pressed() {
  if (page_entry_) {
    // Escape drops the typed number; finish_page_entry(false) does not turn the page.
    finish_page_entry(false);
  } else if (zoom_box_->hasFocus()) {
    // The box goes back to the zoom in use before the keys return to the sheet.
    zoom_box_->restore();
    Hoja_->setFocus();
  } else if (find_bar_->isVisible()) {
    // Closing emits closed, which gives the sheet the focus and takes back the bar's height.
    find_bar_->close_bar();
  } else {
    // With nothing else open, Escape only clears the text selection.
    view_.clear_selection();
  }
}

}  // namespace vurna
