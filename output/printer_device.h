// The one printer of the application: the drawing model plus page size,
// orientation, pages and documents.
#pragma once

#include <string>

#include "output/drawing_surface.h"
#include "report/page_setup.h"

namespace vurna {

class PrinterDevice : public DrawingTarget, public PrinterPageSetup {
 public:
  // Boxes are drawn as outlines only.
  virtual void set_fill_transparent() = 0;
  // Outline of the rectangle with corners (x1, y1) and (x2, y2); the
  // position becomes (x2, y2).
  virtual void box_corners(double x1, double y1, double x2, double y2) = 0;
  // Draws the picture at its natural size with its top-left at (x, y).
  virtual void paint_picture(const Picture& picture, double x, double y) = 0;
  // Ends the page and opens the next; the position becomes (0, 0).
  virtual void new_page() = 0;
  // Ends the document and hands it to the printer; the position becomes
  // (0, 0). The first drawing operation after it opens a new document.
  virtual void end_document() = 0;
  // Why the last document could not be produced; empty when it was, or when
  // the device cannot tell (a spooler may still fail the job later).
  virtual std::string output_error() const { return {}; }
};

}  // namespace vurna
