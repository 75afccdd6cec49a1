// The preview window: shows one report page by page on a white sheet in a
// grey frame, with page buttons, scroll bars, a zoom toggle on the sheet,
// and the Open, Save, Print and Exit commands.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "preview/path_text.h"
#include "preview/preview_context.h"
#include "preview/print_run.h"
#include "preview/read_job.h"
#include "preview/sheet_view.h"
#include "preview/window_life.h"
#include "report/report.h"

class QAbstractButton;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;

namespace vurna {

class F_error;
class FindBar;
class HintController;
class SheetWidget;
class ThumbnailPanel;
class ZoomBox;

// The window owns its parts, each with its own state: the sheet view (page
// shown, zoom, scrolling), the hover hints, the file read and the print.
// It builds the controls, routes their events to the parts, and keeps the
// operations other parts of the program call on it.
class F_PRINT : public QMainWindow {
  Q_OBJECT
 public:
  explicit F_PRINT(PreviewContext& ctx, QWidget* parent = nullptr);
  ~F_PRINT() override;

  // The window's number in the window list, as decimal text.
  void set_tag(const QString& tag) { tag_ = tag; }
  QString tag() const { return tag_; }

  // The load sequence: state, sheet, an empty 80 x 60 report, the report
  // named on the command line if any, then page 1.
  void load();

  Report& report() { return report_; }
  const Report& report() const { return report_; }

  // --- building ------------------------------------------------------------
  // A command of a client's; relative PICTURE names are taken in
  // client_folder when one is given (the error list names them as written).
  void PVW_command(int32_t n, std::string_view comm, std::string_view client_folder = {});
  void PVW_inierror() { report_.PVW_inierror(); }
  // Shows the error list modal to the whole application and waits for it.
  void PVW_showerror();
  // Shows the error list modal to this window only and returns at once.
  void show_error_list_window_modal();

  // --- the sheet -----------------------------------------------------------
  void PVW_inivars();
  void PVW_setpage();
  void PVW_sizepage() { view_.size_page(); }
  void PVW_sombra() { view_.place_shadows(); }
  void PVW_setdesp() { view_.set_scrolling(); }
  void PVW_printpag(int32_t p) { view_.draw_page(p); }

  // --- commands ------------------------------------------------------------
  void PVW_readfile();
  void PVW_openfile();
  void PVW_savefile();
  void print_report();
  void PVW_info(QPushButton* button, const QString& text);
  void PVW_outfo();

  // --- the sheet view ------------------------------------------------------
  // Pages, zoom, scrolling, the marked occurrence and the selection are the
  // view's (preview/sheet_view.h); the window hands it out.
  SheetView& view() { return view_; }
  const SheetView& view() const { return view_; }

  // --- keys ----------------------------------------------------------------
  // The page label becomes a field for a page number (Ctrl+G, a click).
  void start_page_entry();
  bool page_entry_open() const { return page_entry_; }
  void open_find();
  FindBar* find_bar() const { return find_bar_; }
  // The thumbnail panel beside the frame (F9), and whether it is shown.
  void show_thumbnails(bool on);
  ThumbnailPanel* thumbnails() const { return thumbs_; }

  // --- state ---------------------------------------------------------------
  // The report file's path as a person reads it ("" for none), and as the
  // bytes that name the file (preview/path_text.h).
  QString report_path() const { return path_text(report_file_); }
  void set_report_path(const QString& path) { report_file_ = path_bytes(path); }
  const std::string& report_file() const { return report_file_; }
  // True while a report file is being read into the window.
  bool reading() const { return read_.running(); }
  // A client's conversation fills the window: until it ends the page label
  // says "receiving", as while a file is read.
  void set_receiving(bool on);
  bool receiving() const { return receiving_ || read_.running(); }
  // Whether the last report file read into the window was read whole.
  bool last_read_complete() const { return read_.last_complete(); }

  // Twips to a screen pixel.
  double twips_per_pixel() const { return tpp_; }

 signals:
  // The window is closing (close box or Exit); it is deleted afterwards.
  void unloading(F_PRINT* self);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Building: the controls, the menus with their actions, the keys.
  void build_controls();
  void build_toolbar(QWidget* client);
  void build_frame(QWidget* client);
  void build_side(QWidget* client);
  void build_holders(QWidget* client);
  void build_hints();
  void build_menu();
  void build_edit_menu();
  void build_view_menu();
  void build_keys();
  void connect_controls();
  void describe_controls();

  // Layout.
  void apply_layout();
  void show_label(const QString& label);
  void update_minimum_size();
  void place_zoom_box();
  void focus_zoom_box();

  // Find and go to page.
  void build_find_bar();
  void finish_page_entry(bool accept);
  void escape_pressed();
  // The report changed: found occurrences no longer hold.
  void forget_found();
  bool handle_page_key(QKeyEvent* event);
  bool press_by_enter(QAbstractButton* button, QKeyEvent* event);

  // The error list.
  F_error* make_error_list();

  // Open, Save, Print.
  void open_path(std::string path);
  void set_read_commands_enabled(bool on);
  QString job_name() const;
  void show_error(const QString& text);

  PreviewContext& ctx_;
  Report report_;
  double tpp_;
  WindowLife life_;
  SheetView view_;
  ReadJob read_;
  PrintRun print_;
  std::unique_ptr<HintController> hints_;

  QString tag_;
  std::string report_file_;  // bytes, as the file system names the file
  QString dialog_folder_;
  bool opening_ = false;
  bool unloaded_ = false;
  bool page_entry_ = false;
  bool receiving_ = false;
  QString page_label_;  // the page label without "receiving"


  QWidget* client_ = nullptr;
  QPushButton* b_open_ = nullptr;
  QPushButton* b_save_ = nullptr;
  QPushButton* b_print_ = nullptr;
  QLineEdit* B_pag_ = nullptr;
  ZoomBox* zoom_box_ = nullptr;
  ThumbnailPanel* thumbs_ = nullptr;
  QAction* m_thumbnails_ = nullptr;
  QFrame* Marco_ = nullptr;
  QWidget* viewport_ = nullptr;  // Marco's inside, which clips the sheet
  SheetWidget* Hoja_ = nullptr;
  QWidget* Sombrav_ = nullptr;
  QWidget* Sombrah_ = nullptr;
  QScrollBar* B_despv_ = nullptr;
  QScrollBar* B_desph_ = nullptr;
  QPushButton* B_first_ = nullptr;
  QPushButton* B_up_ = nullptr;
  QPushButton* b_down_ = nullptr;
  QPushButton* B_last_ = nullptr;
  QLabel* Pic_ = nullptr;
  QLabel* ICO_out_ = nullptr;
  QLabel* ICO_in_ = nullptr;
  // One action per command, in the menus and shown by its button.
  QMenu* m_file_ = nullptr;
  QAction* m_open_ = nullptr;
  QAction* m_save_ = nullptr;
  QAction* m_print_ = nullptr;
  QAction* m_exit_ = nullptr;
  QAction* m_first_ = nullptr;
  QAction* m_previous_ = nullptr;
  QAction* m_next_ = nullptr;
  QAction* m_last_ = nullptr;
  FindBar* find_bar_ = nullptr;
};

}  // namespace vurna
