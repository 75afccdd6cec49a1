// Runs one list of client calls through the C library or the Python
// module against the server that lives in the test process, so that one
// table of cases holds both to the same answers.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vurna::test {

struct Step {
  // timeout, connect, open, exec, close, picture_folder, close_numbered
  std::string call;
  // timeout: seconds; connect: folder; open: topic; exec: command;
  // picture_folder: the folder's bytes (nothing: the working folder)
  std::optional<std::string> arg;
};

struct StepResult {
  std::string status;                  // "ok", "busy", ... as vurna_status_name gives
  std::string error;                   // one line; "" after a success
  std::optional<long long> confirmed;  // close only
  std::optional<long long> window;     // close_numbered only
  std::string answer;                  // the server's last answer line
};

enum class Language { C, Python };

inline std::ostream& operator<<(std::ostream& os, Language l) {
  return os << (l == Language::C ? "C" : "Python");
}

// Runs the steps while this thread keeps serving the event loop.
std::vector<StepResult> run_client(Language language, const std::vector<Step>& steps);

}  // namespace vurna::test
