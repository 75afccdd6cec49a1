// The application's one printer: a PDF file, or a queue of the system's
// print spooler (CUPS).
//
// The QPrinter holds the set-up that the printer dialog chooses (queue,
// paper, orientation, copies); every document is drawn by VURNA's own PDF
// writer through a PdfPrinterDevice set up like it: straight into the
// chosen file, or into an unnamed file (readable by this user only) handed
// to the spooler through libcups, its answer checked. Qt draws no page of
// paper. The file appears only when every byte of it reached the disk (see
// OutputFile); a failure leaves an earlier file as it was.
//
// The logical scale maps onto the part of the page the device can print on:
// the whole page of a PDF file, the page within the printer's own minimum
// margins on a queue.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QString>
#include <memory>

#include "output/printer_device.h"
#include "output/qt/cups_queue.h"
#include "output/qt/pdf_printer_device.h"

namespace vurna {

class QtPrinterDevice : public PrinterDevice {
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
  // The QPrinter that the printer dialog sets up; the next document follows
  // what it holds then.
  QPrinter& qprinter() {
    set_up_ = false;
    return printer_;
  }
  const QPrinter& qprinter() const { return printer_; }
  // True while a document is open.
  bool document_open() const { return pdf_.document_open(); }
  // The pages, copies and collation of the next document.
  void set_print_choice(const PrintChoice& choice) {
    choice_ = choice;
    set_up_ = false;
  }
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
  // The pictures that could not be drawn, one line each: what and why.
  const std::vector<std::string>& picture_problems() const { return pdf_.picture_problems(); }

  // Page set-up
  void set_orientation(int o) override;
  int orientation() const override;
  double page_width_twips() const override;
  double page_height_twips() const override;

  // Drawing: by the PDF writer's device, set up for the document first.
  void set_scale(double x1, double y1, double x2, double y2) override { pdf().set_scale(x1, y1, x2, y2); }
  double current_x() const override { return pdf_.current_x(); }
  double current_y() const override { return pdf_.current_y(); }
  void set_current_x(double x) override { pdf().set_current_x(x); }
  void set_current_y(double y) override { pdf().set_current_y(y); }
  void print_line(std::string_view text) override { pdf().print_line(text); }
  double text_width(std::string_view text) override { return pdf().text_width(text); }
  double text_height(std::string_view text) override { return pdf().text_height(text); }
  void line_to(double x, double y) override { pdf().line_to(x, y); }
  void set_line_width(int n) override { pdf().set_line_width(n); }
  void set_font_name(std::string_view name) override { pdf().set_font_name(name); }
  void set_font_size(double points) override { pdf().set_font_size(points); }
  void set_bold(bool on) override { pdf().set_bold(on); }
  void set_italic(bool on) override { pdf().set_italic(on); }
  void set_underline(bool on) override { pdf().set_underline(on); }
  std::unique_ptr<Picture> load_picture(const std::string& path) override { return pdf().load_picture(path); }

  // Printer operations
  void set_fill_transparent() override { pdf().set_fill_transparent(); }
  void box_corners(double x1, double y1, double x2, double y2) override { pdf().box_corners(x1, y1, x2, y2); }
  void paint_picture(const Picture& picture, double x, double y) override { pdf().paint_picture(picture, x, y); }
  void open_document() override { pdf().open_document(); }
  void new_page() override { pdf().new_page(); }
  void end_document() override;
  void abandon_document() override;
  std::string output_error() const override { return pdf_.output_error(); }
  Delivery last_delivery() const override { return pdf_.last_delivery(); }
  PrintChoice print_choice() const override;
  bool makes_copies() const override;
  void set_document_name(const std::string& name) override {
    name_ = name;
    set_up_ = false;
  }

 private:
  bool to_file() const;
  // The paper and orientation of the set-up; a file uses the whole page, a
  // queue the page within the printer's own minimum margins.
  QPageLayout document_layout() const;
  // The document's layout in the orientation.
  QPageLayout document_layout(int orientation);
  // The writer's device, set up for the next document (file or queue,
  // paper, orientation, choices, name) unless a document is under way.
  PdfPrinterDevice& pdf();
  void set_up_pdf();
  void after_document();

  QPrinter printer_;
  PdfPrinterDevice pdf_;
  bool set_up_ = false;  // pdf_ follows the set-up and choices of now
  void take_default(const DefaultQueue& found);

  DefaultQueue default_;
  std::string selection_refusal_;
  std::unique_ptr<DefaultQueueLookup> default_lookup_;
  int pending_orientation_ = 0;  // set while a document was open
  PrintChoice choice_;
  std::string name_;
  int32_t current_page_ = 1, page_count_ = 1;
};

}  // namespace vurna
