// The one printer of the application: the drawing model plus page size,
// orientation, pages and documents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/drawing_surface.h"
#include "report/page_setup.h"

namespace vurna {

// Pages first..last of a report, both counted from 1.
struct PageSpan {
  int32_t first = 1, last = 1;
  friend bool operator==(const PageSpan&, const PageSpan&) = default;
};

// What to print of a report, as the printer dialog or the command line
// chose it. The defaults print the whole report once.
struct PrintChoice {
  std::vector<PageSpan> pages;  // empty: every page
  int copies = 1;
  bool collate = true;  // 1 2 3 1 2 3 rather than 1 1 2 2 3 3
  // Of the pages, every one, or only the report's odd or even ones.
  enum class PageSet { All, Odd, Even } page_set = PageSet::All;
};

// Where the last document went: a spooler's queue and the job's id there,
// or a file. All empty when nothing was handed over.
struct Delivery {
  std::string queue;  // the queue's name
  std::string job;    // the spooler's request id ("QUEUE-7")
  std::string file;   // the file written
};

class PrinterDevice : public DrawingTarget, public PrinterPageSetup {
 public:
  // Boxes are drawn as outlines only.
  virtual void set_fill_transparent() = 0;
  // Outline of the rectangle with corners (x1, y1) and (x2, y2); the
  // position becomes (x2, y2).
  virtual void box_corners(double x1, double y1, double x2, double y2) = 0;
  // Draws the picture at its natural size with its top-left at (x, y).
  virtual void paint_picture(const Picture& picture, double x, double y) = 0;
  // Opens the document unless one is open, without drawing anything, so
  // that a page on which nothing is drawn still comes out as a blank page.
  virtual void open_document() {}
  // Ends the page and opens the next; the position becomes (0, 0).
  virtual void new_page() = 0;
  // Ends the document and hands it to the printer; the position becomes
  // (0, 0). The first drawing operation after it opens a new document.
  virtual void end_document() = 0;
  // Why the last document could not be produced; empty when it was, or when
  // the device cannot tell (a spooler may still fail the job later).
  virtual std::string output_error() const { return {}; }
  // Where the last document handed over went.
  virtual Delivery last_delivery() const { return {}; }

  // The pages, copies and collation chosen for the next document.
  virtual PrintChoice print_choice() const { return {}; }
  // Whether the device makes the copies itself (a spooler does); otherwise
  // the caller draws every copy.
  virtual bool makes_copies() const { return false; }
  // The name the next document goes by (the spooler's job name, a PDF's
  // title).
  virtual void set_document_name(const std::string&) {}
  // The report page on show and the report's page count, for a dialog that
  // offers the current page and page ranges.
  virtual void set_document_pages(int32_t /*current*/, int32_t /*count*/) {}
  // Ends the document under way without handing anything over: nothing of
  // it reaches a printer or a file.
  virtual void abandon_document() { end_document(); }
};

}  // namespace vurna
