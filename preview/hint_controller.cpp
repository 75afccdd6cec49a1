/*
 * Keeps buttons with hint texts and hiding surfaces, and turns the pointer moves reported to
 * pointer_moved into showing or hiding one yellow box on the client. Showing a hint measures its
 * text on a sheet surface in twips. It places the box from the button's designed place, or else
 * from its geometry, and keeps it inside the window's width. It then prints the text into the
 * surface and sizes the box to it. Hiding through pointer moves acts only while the box's tag is
 * the object name of a registered button.
 */
#include "preview/hint_controller.h"

#include <QPushButton>
#include <algorithm>

#include "preview/design.h"
#include "preview/screen_metrics.h"
#include "preview/sheet_widget.h"

namespace vurna {

HintController::HintController(QWidget* client, double twips_per_pixel)
    : client_(client),
      tpp_(twips_per_pixel),
      hint_(screen_logical_dpi(), screen_device_pixel_ratio()) {
  hint_.set_background(Rgb{255, 255, 0});
  hint_.set_fore_color(Rgb{0, 0, 0});
  // The box is a child of client, so Qt deletes it with the client.
  box_ = new HintBox(hint_, client);
  box_->setObjectName(QStringLiteral("b_info"));
  box_->setGeometry(to_pixels(design::b_info, tpp_));
  // The box hangs over the next control (the button below, the frame): a
  // click there is the control's, never the hint's.
  box_->setAttribute(Qt::WA_TransparentForMouseEvents);
  box_->hide();
  // raise only lifts the box above the siblings that exist now, which is why show_hint raises it
  // again.
  box_->raise();
}

void HintController::add_button(QPushButton* button, const QString& text,
                                std::optional<geom::Rect> designed) {
  buttons_.push_back({button, text, designed});
}

void HintController::add_surface(QWidget* surface) { surfaces_.push_back(surface); }

const HintController::Button* HintController::find(const QObject* watched) const {
  const auto it = std::find_if(buttons_.begin(), buttons_.end(),
                               [&](const Button& b) { return b.button == watched; });
  return it == buttons_.end() ? nullptr : &*it;
}

void HintController::pointer_moved(QObject* watched, QPoint pos) {
  if (const Button* b = find(watched)) {
    show_hint(b->button, b->text);
  } else if (std::find(surfaces_.begin(), surfaces_.end(), watched) != surfaces_.end()) {
    hide_hint();
  } else if (watched == client_ && !client_->childAt(pos)) {
    hide_hint();  // the window's own background, not a control on it
  }
}

geom::Rect HintController::place_of(const QPushButton* button) const {
  const Button* b = find(button);
  if (b && b->designed) return *b->designed;
  const QRect r = button->geometry();
  // Pixels become twips by multiplying by tpp_: a button at x 10 with 15 twips per pixel starts at
  // 150.
  return {r.x() * tpp_, r.y() * tpp_, r.width() * tpp_, r.height() * tpp_};
}

void HintController::show_hint(QPushButton* button, const QString& text) {
  const std::string c = text.toStdString();
  hint_.set_font_name("Arial");
  hint_.set_font_size(design::kHintFontPoints);
  const double w = hint_.text_width(c);
  const double h = hint_.text_height(c);
  geom::Rect place = geom::place_hint(place_of(button), w, h);
  // A hint that would run past the window's right edge (the page buttons
  // stand at it) moves left until it is whole.
  place.left = std::max(0.0, std::min(place.left, client_->width() * tpp_ - place.width));
  hint_.resize_twips(place.width, place.height);
  // The text starts a quarter of its own width and height in from the surface's top-left.
  hint_.set_current_x(w / 4);
  hint_.set_current_y(h / 4);
  hint_.print_line(c);
  // The position comes from the placed twips, the size from the surface's own pixel size.
  box_->setGeometry(QRect(to_pixels(place, tpp_).topLeft(), hint_.size_pixels()));
  // hide_hint compares this tag with the buttons' object names.
  box_->set_tag(button->objectName());
  box_->show();
  box_->raise();
  box_->update();
}

void HintController::hide_hint() {
  // A box that is already hidden is left alone, and so is one whose tag names no registered
  // button.
  if (!box_->isVisible()) return;
  const QString t = box_->tag();
  for (const Button& b : buttons_) {
    if (t == b.button->objectName()) {
      box_->hide();
      return;
    }
  }
}

// Hides the box whatever it shows.
void HintController::hide() { box_->hide(); }

}  // namespace vurna
