// The main window: minimised in server mode, hidden in command-line mode.
// It holds the application's state: the window list, the start-up state,
// the job intake and the conversation service.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/conversation_intake.h"
#include "app/conversation_server.h"
#include "app/window_list.h"

namespace vurna {

class F_about;
class LogoPicture;

// A VURNA started by the service manager that cannot serve answers the
// callers that started it until none has called for this long (at most
// for the limit), so that none waits and none starts it again at once.
inline constexpr int kAnswerQuietMs = 3000;
inline constexpr int kAnswerLimitMs = 60000;

class F_VURNA : public QMainWindow {
  Q_OBJECT
 public:
  F_VURNA(PrinterDevice& printer, UserDialogs& dialogs, QWidget* parent = nullptr);
  ~F_VURNA() override;

  enum class Outcome { ServerMode, Ended };
  // The main window's load: VRN_inivar, then the mode the argument text
  // chooses. In command-line mode the run is over when this returns.
  Outcome start(std::string_view argument_text);
  // The same for a command line read by read_command_line (server mode,
  // the autostart's server mode, or a report to show).
  Outcome start(const CommandLine& line);
  // The program's exit status once start() has ended the run.
  int exit_status() const { return exit_status_; }

  void VRN_inivar();
  // Offers the conversation service from the runtime folder; when it
  // cannot, server().message() says why (the caller says it) and stderr
  // where else was looked first.
  ConversationServer::Start offer_service();

  // Menu commands.
  void m_new_click();
  void m_about_click();
  void m_close_click();
  // Restores and raises the main window (a second vurna asked for it).
  void bring_up();
  // Ends the run as Close does, closing every window first (a signal asked
  // for it); a report named on the command line is then not deleted.
  void end_run();

  WindowList& window_list() { return windows_; }
  ConversationIntake& intake() { return intake_; }
  ConversationServer& server() { return server_; }
  const StartArguments& start_arguments() const { return args_; }
  F_about* about_box() const { return about_; }
  QAction* m_new() const { return m_new_; }
  QAction* m_about() const { return m_about_; }
  QAction* m_close() const { return m_close_; }

 protected:
  // Closed through the window system: the service ends; open preview
  // windows stay.
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_menu();
  void build_pictures();
  Outcome run_command_line();
  Outcome serve(bool quiet);
  void say(const std::string& text, bool quiet);
  void service_lost();

  WindowList windows_;
  ConversationIntake intake_;
  ConversationServer server_;
  StartArguments args_;
  int exit_status_ = 0;
  bool ended_ = false;
  F_about* about_ = nullptr;
  QAction* m_new_ = nullptr;
  QAction* m_about_ = nullptr;
  QAction* m_close_ = nullptr;
};

}  // namespace vurna
