#include "preview/f_print.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

#include "output/sheet_renderer.h"
#include "preview/find_bar.h"
#include "preview/glyphs.h"
#include "preview/screen_metrics.h"
#include "report/command.h"

namespace vurna {

F_PRINT::F_PRINT(PreviewContext& ctx, QWidget* parent)
    : QMainWindow(parent),
      ctx_(ctx),
      tpp_(screen_twips_per_pixel()),
      sheet_(screen_logical_dpi(), screen_device_pixel_ratio()),
      hint_(screen_logical_dpi(), screen_device_pixel_ratio()),
      cursor_in_(magnifier_cursor(true, screen_device_pixel_ratio())),
      cursor_out_(magnifier_cursor(false, screen_device_pixel_ratio())) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("F_PRINT"));
  setWindowTitle(QStringLiteral("VURNA 1.0"));
  setWindowIcon(program_icon());
  setAcceptDrops(true);
  build_controls();
}

F_PRINT::~F_PRINT() = default;

void F_PRINT::load() {
  PVW_inivars();
  PVW_setpage();
  report_.RPT_start(80, 60, "VERTICAL");
  if (!ctx_.command_path.empty()) {
    report_path_ = QFile::decodeName(QByteArray::fromStdString(ctx_.command_path));
    QPointer<F_PRINT> self(this);
    PVW_readfile();
    if (!self) return;
  }
  PVW_printpag(1);
}

void F_PRINT::PVW_inivars() {
  report_path_.clear();
  current_page_ = 1;
  report_.paper_width = ctx_.printer.page_width_twips();
  report_.paper_height = ctx_.printer.page_height_twips();
  zoom_divisor_ = current_screen_zoom();
  zoomed_in_ = false;
  dialog_folder_ = QCoreApplication::applicationDirPath();
}

void F_PRINT::PVW_setpage() {
  PVW_sizepage();
  sheet_.set_font_name("Arial");
  sheet_.set_font_size(10 / zoom_divisor_);
}

void F_PRINT::PVW_command(int32_t n, std::string_view comm) {
  vurna::PVW_command(report_, ctx_.printer, n, comm);
  forget_found();
}

void F_PRINT::forget_found() {
  mark_ = {};
  find_bar_->report_changed();
}

}  // namespace vurna
