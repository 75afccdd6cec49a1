// Building the preview window's controls.
#include <QAbstractButton>
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>

#include "preview/design.h"
#include "preview/f_print.h"
#include "preview/glyphs.h"
#include "preview/window_actions.h"
#include "preview/hint_controller.h"
#include "preview/screen_metrics.h"
#include "preview/sheet_widget.h"
#include "preview/thumbnail_panel.h"
#include "preview/zoom_box.h"

namespace vurna {

namespace {

// The window's background grey and the darker grey of the frame around the sheet.
const QColor kWindowGrey(0xC0, 0xC0, 0xC0);
const QColor kFrameGrey(0x80, 0x80, 0x80);

// Without automatic filling the palette's Window colour would not be painted.
void fill_with(QWidget* w, const QColor& color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, color);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

// Returns the same pointer with its own type, so a widget can be made and named in one expression.
template <typename W>
W* named(W* w, const char* name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

}  // namespace

// The order matters. The widgets must exist before the hints and view_.attach take them, the find
// bar's buttons must exist before the button filter below, and the menus must exist before
// connect_controls wires their actions.
void F_PRINT::build_controls() {
  client_ = named(new QWidget(this), "client");
  fill_with(client_, kWindowGrey);
  setCentralWidget(client_);
  build_toolbar(client_);
  build_frame(client_);
  build_side(client_);
  build_holders(client_);
  build_hints();
  view_.attach({viewport_, Hoja_, Sombrav_, Sombrah_, B_despv_, B_desph_});
  build_find_bar();
  build_menu();
  build_edit_menu();
  build_view_menu();
  build_keys();
  connect_controls();
  describe_controls();

  for (QWidget* w : {client_, static_cast<QWidget*>(Marco_), viewport_,
                     static_cast<QWidget*>(Hoja_), static_cast<QWidget*>(b_open_),
                     static_cast<QWidget*>(b_save_), static_cast<QWidget*>(b_print_),
                     static_cast<QWidget*>(B_despv_), static_cast<QWidget*>(B_desph_),
                     static_cast<QWidget*>(B_pag_)}) {
    // The window's eventFilter sees the keys and mouse events of these widgets first.
    w->installEventFilter(this);
  }
  for (QWidget* w : {client_, static_cast<QWidget*>(Marco_), viewport_,
                     static_cast<QWidget*>(Hoja_), static_cast<QWidget*>(b_open_),
                     static_cast<QWidget*>(b_save_), static_cast<QWidget*>(b_print_)}) {
    // Tracking reports the mouse moving with no button held, which the hover hints need.
    w->setMouseTracking(true);
  }
  for (QPushButton* b : {B_first_, B_up_, b_down_, B_last_}) b->setMouseTracking(true);
  // Every button (the find bar's too) takes Space itself when it has the
  // focus, before the window's Space scrolls.
  for (QAbstractButton* b : findChildren<QAbstractButton*>()) b->installEventFilter(this);

  // The window starts at its design place, and the client area is the design size less the frame,
  // plus the menu bar's height.
  const QRect start = to_pixels(design::kWindow, tpp_);
  move(start.topLeft());
  resize(to_pixels(geom::kDesignWindowWidth - geom::kNonClientWidth, tpp_),
         to_pixels(geom::kDesignWindowHeight - geom::kNonClientHeight, tpp_) +
             menuBar()->sizeHint().height());
  view_.start_at_design();
  update_minimum_size();
  Hoja_->setFocus();
}

void F_PRINT::build_toolbar(QWidget* client) {
  auto button = [&](const char* name, Glyph glyph, const geom::Rect& r) {
    auto* b = named(new QPushButton(client), name);
    b->setIcon(glyph_icon(glyph));
    const QRect px = to_pixels(r, tpp_);
    b->setGeometry(px);
    // The icon is 7 pixels smaller than the button, so it fits inside the bevel.
    const int side = px.height() - 7;
    b->setIconSize(QSize(side, side));
    b->setFocusPolicy(Qt::TabFocus);
    return b;
  };
  b_open_ = button("b_open", Glyph::OpenFolder, design::b_open);
  b_save_ = button("b_save", Glyph::FloppyDisk, design::b_save);
  b_print_ = button("b_print", Glyph::Printer, design::b_print);

  B_pag_ = named(new QLineEdit(client), "B_pag");
  B_pag_->setReadOnly(true);
  // The page field only shows the page; start_page_entry turns it into an entry field.
  B_pag_->setFocusPolicy(Qt::NoFocus);
  B_pag_->setFont(arial(design::kToolbarFontPoints));
  B_pag_->setGeometry(to_pixels(design::B_pag, tpp_));

  // The zoom box stands right of the page label; Tab reaches it, and Ctrl+L.
  zoom_box_ = named(new ZoomBox(client), "B_zoom");
  zoom_box_->setFont(arial(design::kToolbarFontPoints));
  zoom_box_->setFocusPolicy(Qt::StrongFocus);
  place_zoom_box();
}

void F_PRINT::build_frame(QWidget* client) {
  Marco_ = named(new QFrame(client), "Marco");
  Marco_->setFrameStyle(QFrame::Box | QFrame::Plain);
  Marco_->setLineWidth(1);
  fill_with(Marco_, kFrameGrey);
  // A child of the frame, so the sheet is clipped to the frame's inside.
  viewport_ = named(new QWidget(Marco_), "Marco_inside");

  Hoja_ = named(new SheetWidget(view_.surface(), viewport_), "Hoja");
  QPalette pal = Hoja_->palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  Hoja_->setPalette(pal);
  Hoja_->setCursor(view_.zoom_in_pointer());
  // The sheet holds the keyboard focus as a viewer's page does, so Space
  // scrolls rather than pressing a button.
  Hoja_->setFocusPolicy(Qt::StrongFocus);

  Sombrav_ = named(new QWidget(viewport_), "Sombrav");
  Sombrah_ = named(new QWidget(viewport_), "Sombrah");
  fill_with(Sombrav_, Qt::black);
  fill_with(Sombrah_, Qt::black);
  // The shadows are drawn above the sheet.
  Sombrav_->raise();
  Sombrah_->raise();

  // Hidden until asked for (F9): a hidden panel draws nothing.
  thumbs_ = named(new ThumbnailPanel(report_, client), "thumbnails");
  thumbs_->hide();
}

void F_PRINT::build_side(QWidget* client) {
  B_despv_ = named(new QScrollBar(Qt::Vertical, client), "B_despv");
  B_desph_ = named(new QScrollBar(Qt::Horizontal, client), "B_desph");
  for (QScrollBar* bar : {B_despv_, B_desph_}) {
    // A range of one until the view sets the scrolling for a page.
    bar->setRange(1, 1);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setTracking(false);  // the sheet follows a committed position only
  }
  auto button = [&](const char* name, Glyph glyph) {
    auto* b = named(new QPushButton(client), name);
    b->setIcon(glyph_icon(glyph));
    // The icon is 6 pixels smaller than the page button's height.
    const int side = to_pixels(geom::kNavButtonHeight, tpp_) - 6;
    b->setIconSize(QSize(side, side));
    // A click leaves the keyboard focus where it was (the sheet, so that
    // Space goes on scrolling); Tab reaches the button.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
  };
  B_first_ = button("B_first", Glyph::ArrowUpToBar);
  B_up_ = button("B_up", Glyph::Minus);
  b_down_ = button("b_down", Glyph::Plus);
  B_last_ = button("B_last", Glyph::ArrowDownToBar);
}

void F_PRINT::build_holders(QWidget* client) {
  auto holder = [&](const char* name, const geom::Rect& r) {
    auto* l = named(new QLabel(client), name);
    l->setGeometry(to_pixels(r, tpp_));
    // These labels are never shown; two of them hold the zoom pointers' images.
    l->hide();
    return l;
  };
  Pic_ = holder("Pic", design::Pic);
  ICO_out_ = holder("ICO_out", design::ICO_out);
  ICO_in_ = holder("ICO_in", design::ICO_in);
  ICO_out_->setPixmap(view_.zoom_out_pointer().pixmap());
  ICO_in_->setPixmap(view_.zoom_in_pointer().pixmap());
}

void F_PRINT::build_hints() {
  hints_ = std::make_unique<HintController>(client_, tpp_);
  // Toolbar buttons get their design rectangle as well; the page buttons do not.
  hints_->add_button(b_open_, QStringLiteral("Load from disk ..."), design::b_open);
  hints_->add_button(b_save_, QStringLiteral("Save to disk ..."), design::b_save);
  hints_->add_button(b_print_, QStringLiteral("Send to the Printer ..."), design::b_print);
  hints_->add_button(B_first_, QStringLiteral("First page"));
  hints_->add_button(B_up_, QStringLiteral("Previous page"));
  hints_->add_button(b_down_, QStringLiteral("Next page"));
  hints_->add_button(B_last_, QStringLiteral("Last page"));
  // Hovering the frame, its inside or the sheet lets the hint controller react to the pointer
  // there too.
  for (QWidget* w : {static_cast<QWidget*>(Marco_), viewport_, static_cast<QWidget*>(Hoja_)})
    hints_->add_surface(w);
}

void F_PRINT::build_menu() {
  m_file_ = named(menuBar()->addMenu(QStringLiteral("&File")), "m_file");
  auto item = [&](const char* name, const QString& text, QList<QKeySequence> keys) {
    QAction* a = named(m_file_->addAction(text), name);
    a->setShortcuts(keys);
    return a;
  };
  m_open_ = item("m_open", QStringLiteral("&Open File"), command_keys(QKeySequence::Open));
  m_save_ = item("m_save", QStringLiteral("&Save File"), command_keys(QKeySequence::Save));
  m_print_ = item("m_print", QStringLiteral("&Print"), command_keys(QKeySequence::Print));
  named(m_file_->addSeparator(), "m_sep");
  // The platform's Close keys and Ctrl+W are both handed to command_keys for Exit.
  m_exit_ = item("m_exit", QStringLiteral("&Exit"),
                 command_keys(QKeySequence::Close, {QKeySequence(Qt::CTRL | Qt::Key_W)}));
}

void F_PRINT::connect_controls() {
  connect(m_open_, &QAction::triggered, this, &F_PRINT::PVW_openfile);
  connect(m_save_, &QAction::triggered, this, &F_PRINT::PVW_savefile);
  connect(m_print_, &QAction::triggered, this, &F_PRINT::print_report);
  // Exit closes the window as the close box does, through closeEvent.
  connect(m_exit_, &QAction::triggered, this, &QWidget::close);
  connect(m_first_, &QAction::triggered, &view_, &SheetView::first_page);
  connect(m_previous_, &QAction::triggered, &view_, &SheetView::previous_page);
  connect(m_next_, &QAction::triggered, &view_, &SheetView::next_page);
  connect(m_last_, &QAction::triggered, &view_, &SheetView::last_page);
  connect(&view_, &SheetView::zoom_changed, zoom_box_, &ZoomBox::show_zoom);
  connect(zoom_box_, &ZoomBox::divisor_chosen, &view_, &SheetView::set_divisor);
  connect(zoom_box_, &ZoomBox::fit_chosen, this, [this](ZoomView v) {
    // Any fit other than FitWidth fits the whole page.
    if (v == ZoomView::FitWidth) view_.fit_width(); else view_.fit_page();
  });
  // When the zoom box is done, focus goes back to the sheet so Space scrolls again.
  connect(zoom_box_, &ZoomBox::finished, this, [this] { Hoja_->setFocus(); });
  connect(thumbs_, &ThumbnailPanel::page_chosen, &view_, &SheetView::go_to_page);
  // Each button is bound to its action here, and set_read_commands_enabled relies on the buttons
  // following the actions' enabled state.
  show_by(b_open_, m_open_);
  show_by(b_save_, m_save_);
  show_by(b_print_, m_print_);
  show_by(B_first_, m_first_);
  show_by(B_up_, m_previous_);
  show_by(b_down_, m_next_);
  show_by(B_last_, m_last_);
}

}  // namespace vurna
