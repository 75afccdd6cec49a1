#include "app/f_vurna.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <cstdio>

#include "app/f_about.h"
#include "app/logo.h"
#include "app/twips.h"
#include "preview/f_print.h"
#include "preview/glyphs.h"

namespace vurna {

F_VURNA::F_VURNA(PrinterDevice& printer, UserDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      windows_(printer, dialogs),
      intake_(windows_),
      server_(intake_) {
  setObjectName("F_VURNA");
  setWindowTitle("VURNA 1.0");
  setWindowIcon(program_icon());
  build_menu();
  build_pictures();
  move(twips_to_px(150), twips_to_px(645));
}

F_VURNA::~F_VURNA() { server_.stop(); }

void F_VURNA::build_menu() {
  QMenu* m_vrn = menuBar()->addMenu("&File");
  m_vrn->setObjectName("m_vrn");
  m_new_ = m_vrn->addAction("&New Window", this, &F_VURNA::m_new_click);
  m_new_->setObjectName("m_new");
  m_vrn->addSeparator();
  m_about_ = m_vrn->addAction("&About", this, &F_VURNA::m_about_click);
  m_about_->setObjectName("m_about");
  m_vrn->addSeparator();
  m_close_ = m_vrn->addAction("&Close", this, &F_VURNA::m_close_click);
  m_close_->setObjectName("m_close");
}

// The three logos on light grey. The client area below the menu bar is
// 2415 x 960 twips, so that they show whole.
void F_VURNA::build_pictures() {
  auto* area = new QWidget(this);
  setCentralWidget(area);
  struct Place { Logo logo; double left, top, side; };
  constexpr std::array<Place, 3> places{{
      {Logo::Sheet, 360, 120, 495}, {Logo::Printer, 840, 120, 615}, {Logo::Preview, 1320, 120, 615}}};
  for (const Place& p : places) {
    auto* picture = new LogoPicture(p.logo, area);
    picture->setGeometry(twips_rect(p.left, p.top, p.side, p.side));
  }
  area->setFixedSize(twips_size(2415, 960));
  setFixedSize(sizeHint());
}

void F_VURNA::VRN_inivar() {
  args_ = StartArguments{};
  windows_.set_command_path({});
}

bool F_VURNA::offer_service() {
  switch (server_.start(service::runtime_folder())) {
    case ConversationServer::Start::Serving:
      return true;
    case ConversationServer::Start::AlreadyServed:
      std::fprintf(stderr,
                   "vurna: the conversation service VURNA is already served by another VURNA "
                   "(%s); this one runs without offering it\n",
                   server_.message().c_str());
      return false;
    case ConversationServer::Start::Failed:
      break;
  }
  std::fprintf(stderr, "vurna: cannot offer the conversation service VURNA: %s\n",
               server_.message().c_str());
  return false;
}

F_VURNA::Outcome F_VURNA::start(std::string_view argument_text) {
  VRN_inivar();
  if (argument_text.empty()) {
    showMinimized();
    offer_service();
    return Outcome::ServerMode;
  }
  args_ = read_argument_text(argument_text);
  return run_command_line();
}

void F_VURNA::m_new_click() {
  F_PRINT* window = windows_.append_window();
  if (window == nullptr) return;
  window->show();
  window->setWindowTitle(WindowList::numbered_caption(windows_.position_of(window)));
}

void F_VURNA::m_about_click() {
  if (about_ == nullptr) about_ = new F_about(this);
  windows_.context().dialogs.exec_dialog(*about_);
}

void F_VURNA::m_close_click() {
  server_.stop();
  QApplication::exit(0);
}

void F_VURNA::closeEvent(QCloseEvent* event) {
  server_.stop();
  QMainWindow::closeEvent(event);
}

}  // namespace vurna
