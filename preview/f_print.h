// The preview window: shows one report page by page on a white sheet in a
// grey frame, with page buttons, scroll bars, a zoom toggle on the sheet,
// and the Open, Save, Print and Exit commands.
#pragma once

#include <QCursor>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>

#include "output/qt/qt_sheet_surface.h"
#include "preview/geometry.h"
#include "preview/preview_context.h"
#include "preview/text_finder.h"
#include "report/report.h"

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
class HintBox;
class SheetWidget;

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
  void PVW_command(int32_t n, std::string_view comm);
  void PVW_inierror() { report_.PVW_inierror(); }
  // Shows the error list modal to the whole application and waits for it.
  void PVW_showerror();
  // Shows the error list modal to this window only and returns at once.
  void show_error_list_window_modal();

  // --- the sheet -----------------------------------------------------------
  void PVW_inivars();
  void PVW_setpage();
  void PVW_sizepage();
  void PVW_sombra();
  void PVW_setdesp();
  void PVW_printpag(int32_t p);

  // --- commands ------------------------------------------------------------
  void PVW_readfile();
  void PVW_openfile();
  void PVW_savefile();
  void print_report();
  void PVW_info(QPushButton* button, const QString& text);
  void PVW_outfo();

  // --- navigation and zoom -------------------------------------------------
  void go_first_page();
  void go_previous_page();
  void go_next_page();
  void go_last_page();
  void toggle_zoom();
  // Turns to page p when it exists; anything else changes nothing.
  bool go_to_page(int32_t p);

  // --- keys ----------------------------------------------------------------
  void zoom_step_in();
  void zoom_step_out();
  void zoom_full_size();
  void zoom_fit_width();
  void zoom_fit_page();
  // The views the keys add centre the sheet when it is smaller than the
  // frame; the click toggle's two views keep it at its home place.
  enum class ZoomView { Toggle, Step, FitWidth, FitPage };
  ZoomView zoom_view() const { return zoom_view_; }
  void scroll_by(int vertical, int horizontal);
  // A screen further down, or back up; at the end of a page on to the next
  // (or previous) page.
  void scroll_screen(bool back);
  // The page label becomes a field for a page number (Ctrl+G, a click).
  void start_page_entry();
  bool page_entry_open() const { return page_entry_; }
  void open_find();
  FindBar* find_bar() const { return find_bar_; }
  // The occurrence marked on the sheet, in sheet pixels; empty when none.
  QRectF marked_area() const;

  // --- state ---------------------------------------------------------------
  int32_t current_page() const { return current_page_; }
  double zoom_divisor() const { return zoom_divisor_; }
  bool zoomed_in() const { return zoomed_in_; }
  QString report_path() const { return report_path_; }
  void set_report_path(const QString& path) { report_path_ = path; }
  double click_x() const { return click_x_; }
  double click_y() const { return click_y_; }
  // True while a report file is being read into the window.
  bool reading() const { return reading_; }
  // Whether the last report file read into the window was read whole.
  bool last_read_complete() const { return read_complete_; }

  // Where the sheet stands in the frame and the frame in the window, in twips.
  geom::Rect sheet_rect() const { return sheet_rect_; }
  geom::Rect frame_rect() const { return frame_rect_; }
  double twips_per_pixel() const { return tpp_; }
  const QtSheetSurface& sheet_surface() const { return sheet_; }
  QCursor zoom_in_pointer() const { return cursor_in_; }
  QCursor zoom_out_pointer() const { return cursor_out_; }

 signals:
  // The window is closing (close box or Exit); it is deleted afterwards.
  void unloading(F_PRINT* self);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // f_print_controls.cpp
  void build_controls();
  void build_toolbar(QWidget* client);
  void build_frame(QWidget* client);
  void build_side(QWidget* client);
  void build_holders(QWidget* client);
  void build_menu();
  void build_shortcuts();
  void build_keys();
  void connect_controls();
  void describe_controls();

  // f_print_view.cpp
  void apply_layout();
  void place_sheet();
  void on_vertical_scroll(int v);
  void on_horizontal_scroll(int h);
  void store_click(QPointF pixels);
  void zoom_to(bool in);
  void set_zoom(double divisor, ZoomView view);
  double fitted_divisor(ZoomView view) const;
  void centre_sheet();
  double current_screen_zoom() const;
  void show_label(const QString& label);
  void update_minimum_size();

  // f_print_find.cpp
  void build_find_bar();
  void show_match(TextMatch m);
  void draw_page_marking(int32_t p, std::string& label);
  void scroll_into_view(const QRectF& area);
  int32_t first_item_shown() const;
  void finish_page_entry(bool accept);
  void press_space(bool back);
  void escape_pressed();
  // The report changed: found occurrences no longer hold.
  void forget_found();

  // f_print_input.cpp
  bool handle_wheel(QObject* watched, QWheelEvent* event);
  void handle_pointer_move(QObject* watched, QMouseEvent* event);
  bool handle_page_key(QKeyEvent* event);

  // f_print_read.cpp
  F_error* make_error_list();

  // f_print_commands.cpp
  void open_path(const QString& path);
  void set_read_commands_enabled(bool on);
  QString job_name() const;
  void show_error(const QString& text);
  geom::Rect design_rect(const QPushButton* button) const;

  PreviewContext& ctx_;
  Report report_;
  double tpp_;
  QtSheetSurface sheet_;
  QtSheetSurface hint_;
  QCursor cursor_in_;
  QCursor cursor_out_;

  QString tag_;
  QString report_path_;
  QString dialog_folder_;
  int32_t current_page_ = 1;
  double zoom_divisor_ = 2;
  bool zoomed_in_ = false;
  double click_x_ = 0, click_y_ = 0;
  geom::Rect sheet_rect_;
  geom::Rect frame_rect_;
  int wheel_rest_v_ = 0, wheel_rest_h_ = 0, wheel_rest_zoom_ = 0;
  bool reading_ = false;
  bool read_complete_ = false;
  bool opening_ = false;
  bool unloaded_ = false;
  bool abort_read_ = false;
  bool printing_ = false;  // a print job runs (and serves the event loop)
  ZoomView zoom_view_ = ZoomView::Toggle;
  TextMatch mark_;
  bool page_entry_ = false;
  QString page_label_;

  QWidget* client_ = nullptr;
  QPushButton* b_open_ = nullptr;
  QPushButton* b_save_ = nullptr;
  QPushButton* b_print_ = nullptr;
  QLineEdit* B_pag_ = nullptr;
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
  HintBox* b_info_ = nullptr;
  QLabel* Pic_ = nullptr;
  QLabel* ICO_out_ = nullptr;
  QLabel* ICO_in_ = nullptr;
  QMenu* m_file_ = nullptr;
  QAction* m_open_ = nullptr;
  QAction* m_save_ = nullptr;
  QAction* m_print_ = nullptr;
  QAction* m_exit_ = nullptr;
  FindBar* find_bar_ = nullptr;
};

}  // namespace vurna
