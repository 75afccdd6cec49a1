#include "app/f_vurna.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/f_about.h"
#include "preview/logo.h"
#include "preview/f_print.h"
#include "preview/glyphs.h"
#include "preview/path_text.h"
#include "preview/screen_metrics.h"
#include "vurna_version.h"
#include "wire/service_socket.h"
#include "wire/wire_format.h"

namespace vurna {

F_VURNA::F_VURNA(PrinterDevice& printer, UserDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      windows_(printer, dialogs),
      intake_(windows_),
      server_(intake_) {
  setObjectName("F_VURNA");
  setWindowTitle(VURNA_NAME_VERSION);
  setWindowIcon(program_icon());
  build_menu();
  build_pictures();
  move(twips_to_px(150), twips_to_px(645));
  connect(&server_, &ConversationServer::show_asked, this, &F_VURNA::bring_up);
}

void F_VURNA::bring_up() {
  showNormal();
  raise();
  activateWindow();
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

ConversationServer::Start F_VURNA::offer_service() {
  const service::FolderChoice choice = service::choose_runtime_folder();
  const ConversationServer::Start result = server_.start(choice.folder);
  if (!server_.notice().empty()) std::fprintf(stderr, "vurna: %s\n", server_.notice().c_str());
  if (!choice.passed_over.empty() && result == ConversationServer::Start::Serving)
    std::fprintf(stderr, "vurna: %s; VURNA serves in %s instead\n", choice.passed_over.c_str(),
                 choice.folder.c_str());
  // Why it failed is said once, by the caller; here only where else was
  // looked first.
  if (result == ConversationServer::Start::Failed && !choice.passed_over.empty())
    std::fprintf(stderr, "vurna: %s, and VURNA cannot serve in %s either\n", choice.passed_over.c_str(),
                 choice.folder.c_str());
  return result;
}

namespace {

// Asks the VURNA that serves on path to bring its main window up; true
// when it said it did, within a short while.
bool ask_to_show(const std::string& path) {
  constexpr int kPatienceMs = 2000;
  const int fd = service::connect_to(path, kPatienceMs);
  if (fd < 0) return false;
  std::string out;
  wire::append_show(out);
  std::string answer;
  if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(out.size())) {
    pollfd p{fd, POLLIN, 0};
    char buf[64];
    ssize_t n = 0;
    while (answer.find('\n') == std::string::npos && ::poll(&p, 1, kPatienceMs) > 0 &&
           (n = ::recv(fd, buf, sizeof buf, 0)) > 0)
      answer.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  const size_t end = answer.find_first_of("\r\n");
  return end != std::string::npos && wire::parse_answer(std::string_view(answer).substr(0, end)).kind == wire::AnswerKind::Ok;
}

}  // namespace

// Says why this VURNA ends on stderr, and in a message box as well when
// nobody may read stderr (no terminal: started from the desktop's menu).
// Started by the service manager or the session's autostart, nobody waits
// for a box: it is never shown.
void F_VURNA::say(const std::string& text, bool quiet) {
  std::fprintf(stderr, "vurna: %s\n", text.c_str());
  if (quiet || ::isatty(STDERR_FILENO)) return;
  windows_.context().dialogs.message_box(nullptr, QStringLiteral(VURNA_NAME_VERSION),
                                         path_text(text), QMessageBox::Information,
                                         QMessageBox::Ok);
}

F_VURNA::Outcome F_VURNA::serve(bool quiet) {
  // Taken before the claim, which takes the socket over.
  const int activation = service::activation_socket();
  switch (offer_service()) {
    case ConversationServer::Start::Serving:
      connect(&server_, &ConversationServer::service_lost, this, &F_VURNA::service_lost,
              Qt::UniqueConnection);
      showMinimized();
      return Outcome::ServerMode;
    case ConversationServer::Start::AlreadyServed:
      // Started from the desktop's menu while VURNA serves (as it always
      // does with the socket enabled): the one that serves shows its main
      // window instead of a box here.
      if (!quiet && activation < 0 && ask_to_show(server_.socket_path())) {
        std::fprintf(stderr,
                     "vurna: The conversation service VURNA is already served by another VURNA "
                     "(%s); its main window was brought up, and this one ends.\n",
                     server_.message().c_str());
        exit_status_ = kExitAlreadyServed;
        return Outcome::Ended;
      }
      say("The conversation service VURNA is already served by another VURNA (" +
              server_.message() + "); this one ends.",
          quiet || activation >= 0);
      exit_status_ = kExitAlreadyServed;
      if (activation >= 0)
        service::answer_callers(activation, wire::answer_error(std::string(wire::kErrorAlreadyServed) +
                                                               ": " + server_.message()),
                                kAnswerQuietMs, kAnswerLimitMs);
      return Outcome::Ended;
    case ConversationServer::Start::Failed:
      break;
  }
  say("VURNA cannot offer its conversation service: " + server_.message() + "; it ends.",
      quiet || activation >= 0);
  exit_status_ = kExitNoService;
  if (activation >= 0)
    service::answer_callers(activation,
                            wire::answer_error(std::string(wire::kErrorNoService) + ": " + server_.message()),
                            kAnswerQuietMs, kAnswerLimitMs);
  return Outcome::Ended;
}

// The socket went to another listener, or something else sits at its
// path: this VURNA serves nobody any more, so its main window goes as if
// closed (the preview windows stay, and the program ends with the last).
void F_VURNA::service_lost() {
  hide();
  if (windows_.window_count() == 0) QApplication::quit();
}

F_VURNA::Outcome F_VURNA::start(std::string_view argument_text) {
  if (argument_text.empty()) return start(CommandLine{});
  CommandLine line;
  line.action = CommandLine::Action::Show;
  line.argument_text = std::string(argument_text);
  return start(line);
}

F_VURNA::Outcome F_VURNA::start(const CommandLine& line) {
  VRN_inivar();
  exit_status_ = kExitOk;
  switch (line.action) {
    case CommandLine::Action::Serve:
      return serve(false);
    case CommandLine::Action::Autostart:
      return serve(true);
    case CommandLine::Action::Show:
      break;
    default:  // handled before a window system is needed
      exit_status_ = kExitUsage;
      return Outcome::Ended;
  }
  if (line.delete_option)
    args_ = StartArguments{line.argument_text, true};
  else
    args_ = read_argument_text(line.argument_text);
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

void F_VURNA::end_run() {
  ended_ = true;
  server_.stop();
  QApplication::closeAllWindows();
  QApplication::exit(0);
}

void F_VURNA::closeEvent(QCloseEvent* event) {
  server_.end_service("its main window was closed; it ends with its last preview window");
  QMainWindow::closeEvent(event);
}

}  // namespace vurna
