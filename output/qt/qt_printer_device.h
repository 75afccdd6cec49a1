// The application's one printer: a PDF file, or a queue of the system's
// print spooler (CUPS).
//
// Every document is drawn into a PDF: straight into the chosen file, or into
// an unnamed file (readable by this user only) that end_document() hands to
// the spooler through libcups, checking its answer. A report that VURNA's
// own PDF writer can draw (pdf_writer_refusal) is handed by
// document_device() to a PdfPrinterDevice, which writes it to the same file
// or queue with the same set-up and options; only the others are drawn by
// Qt's PDF writer here. The file appears only when every byte of it reached
// the disk (see OutputFile); a failure leaves an earlier file as it was.
//
// Painting happens in printer dots; the logical scale maps onto the part of
// the page the device can print on: the whole page of a PDF file, the page
// within the printer's own minimum margins on a queue. The QPrinter holds the
// set-up that the printer dialog chooses (queue, paper, orientation, copies).
#pragma once

#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <memory>

#include "output/printer_device.h"
#include "output/qt/cups_queue.h"
#include "output/qt/qt_drawing_target.h"

class QFile;
class QIODevice;
class QPdfWriter;

namespace vurna {

class OutputFile;
class OutputFileDevice;
class PdfPrinterDevice;

// The paper's width and height in twips in the orientation; A4 exactly as
// the page set-up's own constants give it.
QSizeF paper_twips(const QPageSize& paper, int orientation);

class QtPrinterDevice : public QtDrawingTarget<PrinterDevice> {
 public:
  // Starts without a printer, on the locale's default paper, and asks no
  // print server: a PDF file needs none. Nothing goes to a queue until the
  // default is taken (use_default_printer) or a queue is named or chosen in
  // the dialog.
  QtPrinterDevice();
  ~QtPrinterDevice() override;

  // Whether the system has a printer at all (asks the spooler, within its
  // time limit).
  bool printer_available() const;
  // Takes the spooler's default queue (see default_queue()), asking the
  // print server within its time limit; returns default_refusal().
  std::string use_default_printer();
  // The same on a thread of its own, so that a silent print server holds
  // nobody up: the default is taken when the answer comes, on this
  // thread's event loop, unless a destination was chosen meanwhile. Until
  // then the page size is the locale's default paper.
  void use_default_printer_later();
  // Why no default was taken ("" when it was, or before it was asked): no
  // printer at all, no default, PRINTER naming none, the server silent;
  // with the queues.
  const std::string& default_refusal() const { return default_.refusal; }
  // The default queue taken ("" when none was, or before it was asked).
  const std::string& default_name() const { return default_.name; }
  // Whether a queue could be named where the default was refused: there
  // are queues.
  bool queues_to_name() const { return default_.queues_to_name; }
  // Prints the following documents on the named spooler queue ("queue" or
  // "queue/instance"); false when there is no such queue or the server does
  // not answer (nothing changes then; selection_refusal() says why).
  bool select_printer(const QString& name);
  const std::string& selection_refusal() const { return selection_refusal_; }
  // Writes the following documents to a PDF file ("-": standard output) on
  // the given paper, with the whole page as the drawable area.
  void print_to_pdf(const QString& path, QPageSize::PageSizeId paper = QPageSize::A4);
  // The QPrinter that the printer dialog sets up.
  QPrinter& qprinter() { return printer_; }
  // True while a document is open.
  bool document_open() const;
  // The pages, copies and collation of the next document.
  void set_print_choice(const PrintChoice& choice) { choice_ = choice; }
  // The spooler's id of the last job handed over ("QUEUE-7"); empty when
  // the last document went to a file or failed.
  std::string last_job() const { return last_delivery().job; }
  // The report page on show, and the report's page count, for a dialog that
  // offers the current page and page ranges.
  void set_document_pages(int32_t current, int32_t count) override {
    current_page_ = current;
    page_count_ = count;
  }
  int32_t current_page() const { return current_page_; }
  int32_t page_count() const { return page_count_; }

  // Page set-up
  void set_orientation(int o) override;
  int orientation() const override;
  double page_width_twips() const override;
  double page_height_twips() const override;

  // Printer operations
  void set_fill_transparent() override;
  void box_corners(double x1, double y1, double x2, double y2) override;
  void paint_picture(const Picture& picture, double x, double y) override;
  void open_document() override { painter(); }
  void new_page() override;
  void end_document() override;
  void abandon_document() override;
  std::string output_error() const override;
  Delivery last_delivery() const override;
  PrinterDevice& document_device(const Report& report, const std::function<bool()>& go_on) override;
  PrintChoice print_choice() const override { return choice_; }
  bool makes_copies() const override;
  void set_document_name(const std::string& name) override { name_ = name; }
  std::unique_ptr<Picture> load_picture(const std::string& path) override;

 protected:
  QPainter& painter() override;
  QPaintDevice& paint_device() override;
  QSizeF drawable_size() const override;
  double device_dpi() const override;

 private:
  bool to_file() const;
  bool begin_document();
  QPageLayout document_layout() const;
  // The document's layout in the orientation.
  QPageLayout document_layout(int orientation);
  void finish_document(bool hand_over);
  QIODevice* open_sink();
  void hand_to_spooler(int pdf);

  QPrinter printer_;
  std::unique_ptr<OutputFile> file_;
  std::unique_ptr<OutputFileDevice> file_device_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<PdfPrinterDevice> own_;  // draws the last document, when it could
  std::unique_ptr<QFile> spool_file_;  // a job for a queue, written here
  int spool_fd_ = -1;                   // and handed over from here
  void take_default(const DefaultQueue& found);

  DefaultQueue default_;
  std::string selection_refusal_;
  std::unique_ptr<DefaultQueueLookup> default_lookup_;
  int pending_orientation_ = 0;  // set while a document was open
  PrintChoice choice_;
  std::string name_;
  std::string error_;
  std::string last_job_;
  int32_t current_page_ = 1, page_count_ = 1;
};

}  // namespace vurna
