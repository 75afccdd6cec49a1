// Prints the wire module's texts as name=value lines, for the check that the
// Python client speaks the same wire.
#include <cstdio>
#include <string>

#include "wire/wire_format.h"

int main() {
  using namespace vurna::wire;
  const std::pair<const char*, std::string> texts[] = {
      {"service", std::string(kServiceName)},
      {"topic", std::string(kTopic)},
      {"max_command_bytes", std::to_string(kMaxCommandBytes)},
      {"open", std::string(kOpen)},
      {"exec", std::string(kExec)},
      {"folder", std::string(kFolder)},
      {"max_folder_bytes", std::to_string(kMaxFolderBytes)},
      {"close", std::string(kClose)},
      {"window", std::string(kWindow)},
      {"ok", std::string(kOk)},
      {"refused", std::string(kRefused)},
      {"error", std::string(kError)},
      {"refused_busy", std::string(kRefusedBusy)},
  };
  for (const auto& [name, value] : texts)
    if (std::printf("%s=%s\n", name, value.c_str()) < 0) return 1;
  return std::fflush(stdout) == 0 ? 0 : 1;
}
