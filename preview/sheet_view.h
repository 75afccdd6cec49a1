// The sheet in its frame: the page shown, the zoom (the click toggle, the
// steps and the fitted views), the scroll bars and where the sheet stands,
// the shadows, the last click on the sheet, the occurrence marked on it, and
// the page's texts as drawn with the selection among them.
// The window builds the controls and hands them over; the view keeps them
// in step with its state.
#pragma once

#include <QCursor>
#include <QObject>
#include <QRectF>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "output/qt/qt_sheet_surface.h"
#include "preview/geometry.h"
#include "preview/match_marker.h"
#include "preview/page_text.h"
#include "preview/text_finder.h"
#include "report/report.h"

class QScrollBar;
class QWheelEvent;
class QWidget;

namespace vurna {

class SheetWidget;

// The views the keys add centre the sheet when it is smaller than the
// frame; the click toggle's two views keep it at its home place.
enum class ZoomView { Toggle, Step, FitWidth, FitPage };

// The controls the view drives, all made by the window.
struct SheetControls {
  QWidget* viewport = nullptr;  // the frame's inside, which clips the sheet
  SheetWidget* sheet = nullptr;
  QWidget* shadow_v = nullptr;
  QWidget* shadow_h = nullptr;
  QScrollBar* vbar = nullptr;
  QScrollBar* hbar = nullptr;
};

class SheetView : public QObject {
  Q_OBJECT
 public:
  // show_label gets the page label each time a page is drawn.
  SheetView(const Report& report, double twips_per_pixel,
            std::function<void(const QString&)> show_label);
  // The window's controls outlive the view: the sheet stops asking it for
  // the page's texts.
  ~SheetView() override;

  QtSheetSurface& surface() { return sheet_; }
  const QtSheetSurface& surface() const { return sheet_; }
  QCursor zoom_in_pointer() const { return cursor_in_; }
  QCursor zoom_out_pointer() const { return cursor_out_; }
  // Connects the scroll bars and the sheet's clicks.
  void attach(const SheetControls& controls);

  // --- state ---------------------------------------------------------------
  int32_t current_page() const { return current_page_; }
  double zoom_divisor() const { return zoom_divisor_; }
  bool zoomed_in() const { return zoomed_in_; }
  ZoomView zoom_view() const { return zoom_view_; }
  double click_x() const { return click_x_; }
  double click_y() const { return click_y_; }
  geom::Rect sheet_rect() const { return sheet_rect_; }
  geom::Rect frame_rect() const { return frame_rect_; }

  // A new window's view: page 1, reduced to the screen's zoom; the sheet at
  // its designed place in the designed frame.
  void reset();
  void start_at_design();

  // --- sizing and placing --------------------------------------------------
  void size_page();      // clears and sizes the sheet, then the scroll bars
  void place_shadows();  // the two strips along the sheet
  void set_scrolling();  // ranges and positions of both bars
  // The frame moved or changed size (the window was resized).
  void frame_changed(const geom::Rect& frame);

  // --- pages ---------------------------------------------------------------
  // Draws page p (brought into the report's pages) with its label; it is
  // the page shown from then on, the one the keys and buttons turn from.
  void draw_page(int32_t p);
  void redraw() { draw_page(current_page_); }
  void first_page();
  void previous_page();
  void next_page();
  void last_page();
  // The top of the first page, the foot of the last (Ctrl+Home, Ctrl+End).
  void first_page_top();
  void last_page_foot();
  // Turns to page p when it exists; anything else changes nothing.
  bool go_to_page(int32_t p);
  // After a read: a shorter report shows its last page.
  void keep_page_in_report();

  // --- zoom ----------------------------------------------------------------
  void toggle_zoom() { zoom_to(!zoomed_in_); }
  void zoom_to(bool in);
  void step_in();
  void step_out();
  void full_size();
  void fit_width();
  void fit_page();
  // A zoom chosen by its divisor (the zoom box), kept as a step is.
  void set_divisor(double divisor);

  // --- scrolling -----------------------------------------------------------
  void scroll_by(int vertical, int horizontal);
  // A screen further down, or back up; at the end of a page on to the next
  // (or previous) page.
  void scroll_screen(bool back);
  // The wheel over the sheet or a bar: Ctrl steps the zoom about the
  // pointer, Shift or the horizontal bar scrolls sideways; past a page's
  // foot (or top) the wheel goes on to the next page's top (or the
  // previous page's foot).
  void wheel(QWheelEvent* event, bool over_sheet, bool over_hbar);

  // --- the marked occurrence ---------------------------------------------
  // Where the occurrences of page p are, besides the current one; set by
  // the window from its find bar. Each is marked too, more lightly.
  void set_page_matches(std::function<std::vector<TextMatch>(int32_t)> page_matches) {
    page_matches_ = std::move(page_matches);
  }
  // Marks m (or nothing) and brings its page and place into view.
  void show_match(TextMatch m);
  // The report changed: the mark no longer holds.
  void forget_mark() { mark_ = {}; }
  // The occurrence marked on the sheet, in sheet pixels; empty when none.
  QRectF marked_area() const;
  // Every occurrence marked on the sheet, the current one among them.
  std::vector<QRectF> all_marked_areas() const;

  // --- the page's texts and the selection ----------------------------------
  // The texts of the page on show as drawn (measured when first asked for).
  const PageText& page_text();
  const std::vector<TextPiece>& selection() const { return selection_; }
  // The texts selected (Shift+drag, a double-click, Ctrl+A) in reading
  // order; and as Copy (Ctrl+C) puts them on the clipboard, each row ended
  // by a line feed.
  QString selected_text();
  QString copied_text();
  // Selects the texts a rectangle of the sheet (pixels) touches; while the
  // rectangle is being drawn it is shown too.
  void select_band(const QRectF& band, bool drawing);
  // Selects the word (what lies between white space) drawn at pos.
  void select_word_at(QPointF pos);
  void select_all();
  void clear_selection();
  // Puts the selected text on the clipboard; false when nothing is selected.
  bool copy_selection();
  // Puts the text of the whole page on show on the clipboard, as Copy
  // would with every text of it selected.
  void copy_page();
  // The report changed: its texts are measured again when next asked for,
  // and what was selected no longer holds.
  void forget_selection();
  // Moves the sheet with the pointer that drags it (pixels moved; first at
  // a drag's first move).
  void pan(QPoint delta, bool first);

 signals:
  // The zoom or its kind of view changed (or the sheet was sized afresh).
  void zoom_changed(double divisor, vurna::ZoomView view);
  // Something is selected now, or nothing any more.
  void selection_changed(bool any);

 private:
  void place_sheet();
  void centre_sheet();
  void on_vertical_scroll(int v);
  void on_horizontal_scroll(int h);
  void store_click(QPointF pixels);
  // anchor: the point of the frame's inside (in pixels) that keeps its
  // place on the page; the frame's middle when none.
  void set_zoom(double divisor, ZoomView view, std::optional<QPointF> anchor = std::nullopt);
  // At a page's end: on to the next page's top, or back to the previous
  // page's foot; nothing at the report's ends.
  void turn_page_at_end(bool back);
  double fitted_divisor(ZoomView view) const;
  bool fitted() const;
  double screen_zoom() const;
  std::string draw_marked(int32_t p);
  void scroll_into_view(const QRectF& area);
  // A place and extent in the sheet's logical units as sheet pixels.
  QRectF sheet_area(double x, double y, double width, double height) const;
  PageText measure_page();
  TextPiece word_piece(const SheetText& t, QPointF pos);
  // Where the text's first `chars` characters end, in pixels from its left
  // edge, measured in its item's font.
  double text_edge(const SheetText& t, int chars);
  // final: the selecting is done (not a rectangle still being drawn);
  // word: a word picked by a double-click.
  void set_selection(std::vector<TextPiece> pieces, bool final, bool word = false);
  void show_selection();
  // A click that did not move: clears the selection, or else toggles the zoom.
  void on_click();

  // The paper and the page the sheet was last sized for.
  using Setup = std::array<double, 4>;
  static Setup setup_of(const Report& r) {
    return {r.paper_width, r.paper_height, r.page_width(), r.page_height()};
  }

  const Report& report_;
  Setup sized_for_{};
  double tpp_;
  std::function<void(const QString&)> show_label_;
  QtSheetSurface sheet_;
  QCursor cursor_in_;
  QCursor cursor_out_;
  SheetControls c_;

  int32_t current_page_ = 1;
  double zoom_divisor_ = 2;
  bool zoomed_in_ = false;
  ZoomView zoom_view_ = ZoomView::Toggle;
  double click_x_ = 0, click_y_ = 0;
  geom::Rect sheet_rect_;
  geom::Rect frame_rect_;
  int wheel_rest_v_ = 0, wheel_rest_h_ = 0, wheel_rest_zoom_ = 0;
  TextMatch mark_;
  std::function<std::vector<TextMatch>(int32_t)> page_matches_;
  // The texts as the last drawing placed them, on page placed_page_ at the
  // zoom divisor placed_zoom_.
  std::vector<PlacedText> placed_;
  int32_t placed_page_ = 0;
  double placed_zoom_ = 1;
  std::optional<PageText> page_text_;
  std::vector<TextPiece> selection_;
  bool word_ = false;  // the selection is a word picked by a double-click
  QRectF band_;
  QPointF pan_rest_;  // twips the pointer moved that the bars have not taken
};

}  // namespace vurna
