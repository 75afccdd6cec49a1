/*
 * Sets up the preview window and runs its load sequence. The constructor ties the sheet view, the
 * file reader and the print run to the window's report and printer, then builds the controls.
 * load() resets the state, sizes the sheet and starts an empty report. It then reads the file
 * named on the command line, if there is one, and draws page 1.
 */
#include "preview/f_print.h"

#include <QCoreApplication>
#include <QDir>

#include "preview/find_bar.h"
#include "preview/glyphs.h"
#include "preview/hint_controller.h"
#include "preview/screen_metrics.h"
#include "preview/thumbnail_panel.h"
#include "report/command.h"
#include "vurna_version.h"

namespace vurna {

// Members are built in declaration order, so report_, tpp_ and life_ exist before the view, the
// reader and the print run that take them. While a print holds, the print run's callback turns off
// Open, Save and Print.
F_PRINT::F_PRINT(PreviewContext& ctx, QWidget* parent)
    : QMainWindow(parent),
      ctx_(ctx),
      tpp_(screen_twips_per_pixel()),
      life_(this),
      view_(report_, tpp_, [this](const QString& label) { show_label(label); }),
      read_(report_, ctx.printer, life_),
      print_(report_, ctx.printer, ctx.dialogs, this,
             [this](bool hold) { set_read_commands_enabled(!hold); }) {
  // Closing deletes the window, which is why later steps check that it survived.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("F_PRINT"));
  setWindowTitle(QStringLiteral(VURNA_NAME_VERSION));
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
    report_file_ = ctx_.command_path;
    // When the window was closed during the read, its members are gone, so nothing more is done.
    if (!life_.survives([this] { PVW_readfile(); })) return;
  }
  PVW_printpag(1);
}

void F_PRINT::PVW_inivars() {
  report_file_.clear();
  report_.paper_width = ctx_.printer.page_width_twips();
  report_.paper_height = ctx_.printer.page_height_twips();
  view_.reset();
  dialog_folder_ = QCoreApplication::applicationDirPath();
}

void F_PRINT::PVW_setpage() {
  PVW_sizepage();
  view_.surface().set_font_name("Arial");
  view_.surface().set_font_size(10 / view_.zoom_divisor());
}

void F_PRINT::PVW_command(int32_t n, std::string_view comm, std::string_view client_folder) {
  vurna::PVW_command(report_, ctx_.printer, n, comm, client_folder, true);
  // A new command changes the report, so marks and selections that point into it are dropped.
  forget_found();
}

void F_PRINT::forget_found() {
  view_.forget_mark();
  view_.forget_selection();
  find_bar_->report_changed();
  thumbs_->report_changed();
}

}  // namespace vurna
