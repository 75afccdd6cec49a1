// The layout of the window's inside: the frame, the scroll bars, the page
// buttons and the find bar; the page label; the least size of the window.
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "preview/design.h"
#include "preview/f_print.h"
#include "preview/find_bar.h"
#include "preview/screen_metrics.h"
#include "preview/thumbnail_panel.h"
#include "preview/zoom_box.h"

namespace vurna {

void F_PRINT::apply_layout() {
  // An open find bar takes its height from the bottom of the window; the
  // thumbnail panel its width from the left, the frame and its controls
  // moving right by as much.
  const int bar = find_bar_->isVisible() ? find_bar_->sizeHint().height() : 0;
  find_bar_->setGeometry(0, client_->height() - bar, client_->width(), bar);
  const double panel = thumbs_->isVisible() ? design::kThumbnailPanelWidth : 0;
  const double W = geom::outer_width(client_->width() * tpp_ - panel);
  const double H = geom::outer_height((client_->height() - bar) * tpp_);
  const geom::WindowLayout l = geom::layout_window(W, H);
  auto place = [&](QWidget* w, geom::Rect r) {
    r.left += panel;
    w->setGeometry(to_pixels(r, tpp_));
  };
  place(Marco_, l.frame);
  viewport_->setGeometry(Marco_->contentsRect());
  place(B_first_, l.b_first);
  place(B_up_, l.b_up);
  place(b_down_, l.b_down);
  place(B_last_, l.b_last);
  place(B_despv_, l.vbar);
  place(B_desph_, l.hbar);
  B_despv_->setVisible(l.vbar.height > 0);
  if (panel > 0) {
    place(thumbs_, {l.frame.left - panel, l.frame.top, panel - design::kThumbnailPanelGap,
                    l.hbar.bottom() - l.frame.top});
  }
  geom::Rect frame = l.frame;
  frame.left += panel;
  view_.frame_changed(frame);
  place_zoom_box();
}

namespace {

// Said after the page label while the report is still arriving.
QString receiving_tail() { return QStringLiteral(" receiving"); }

// Room the label needs beside its text.
constexpr int kLabelPadding = 14;

}  // namespace

void F_PRINT::set_receiving(bool on) {
  if (receiving_ == on) return;
  receiving_ = on;
  show_label(page_label_);
}

void F_PRINT::show_label(const QString& shown) {
  page_label_ = shown;
  thumbs_->set_current(view_.current_page());
  if (page_entry_) return;  // the user is typing a page number
  const QString label = receiving() ? shown + receiving_tail() : shown;
  B_pag_->setText(label);
  B_pag_->setCursorPosition(0);
  // The label grows to the right when the designed width cannot hold it.
  const QRect designed = to_pixels(design::B_pag, tpp_);
  const int needed = B_pag_->fontMetrics().horizontalAdvance(label) + kLabelPadding;
  const int width = std::max(designed.width(), needed);
  if (width != B_pag_->width()) {
    B_pag_->resize(width, designed.height());
    update_minimum_size();
  }
  place_zoom_box();
}

// The zoom box keeps its place while pages turn and a report arrives: it
// stands right of the widest label the report's page count gives (three
// digits at the least, with "receiving"), not of the label shown.
void F_PRINT::place_zoom_box() {
  const QRect box = to_pixels(design::B_zoom, tpp_);
  const QRect label = to_pixels(design::B_pag, tpp_);
  const int gap = box.left() - label.right();
  const auto digits = std::max<qsizetype>(3, QString::number(report_.page_count()).size());
  const QString zeros(digits, QLatin1Char('0'));
  const QString widest = QStringLiteral("  Page %1/%1").arg(zeros) + receiving_tail();
  const int reserved = B_pag_->fontMetrics().horizontalAdvance(widest) + kLabelPadding;
  const int left = std::max({box.left(), label.left() + reserved + gap, B_pag_->geometry().right() + gap});
  zoom_box_->setGeometry(left, box.top(), box.width(), box.height());
  // The least window holds the designed controls; one too narrow for the
  // box leaves it out rather than cut it.
  zoom_box_->setVisible(zoom_box_->geometry().right() < client_->width());
}

void F_PRINT::update_minimum_size() {
  // Every control whole: the toolbar row with the page label, and a frame
  // that holds the four page buttons above a scroll bar with its arrows,
  // over a horizontal bar with room for its arrows and thumb.
  constexpr double kFrameMinHeight = 6 * geom::kNavButtonHeight;
  constexpr double kFrameMinWidth = 4 * geom::kNavButtonHeight;
  const double frame_w_to_client = geom::kDesignWindowWidth - geom::kNonClientWidth -
                                   geom::layout_window(geom::kDesignWindowWidth, 0).frame.width;
  const double frame_h_to_client = geom::kDesignWindowHeight - geom::kNonClientHeight -
                                   geom::layout_window(0, geom::kDesignWindowHeight).frame.height;
  const int toolbar = B_pag_->geometry().right() + 1 + to_pixels(design::b_open.left, tpp_);
  const double panel = thumbs_->isVisible() ? design::kThumbnailPanelWidth : 0;
  int w = std::max(toolbar, to_pixels(kFrameMinWidth + frame_w_to_client + panel, tpp_));
  int h = to_pixels(kFrameMinHeight + frame_h_to_client, tpp_);
  if (find_bar_->isVisible()) {
    w = std::max(w, find_bar_->minimumSizeHint().width());
    h += find_bar_->sizeHint().height();
  }
  client_->setMinimumSize(w, h);
}

}  // namespace vurna
