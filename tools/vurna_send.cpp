// vurna-send: hands a report to VURNA as one conversation, through
// libvurna-client. All input is read before the conversation opens.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "tools/send_conversation.h"
#include "tools/send_input.h"
#include "tools/send_options.h"
#include "tools/send_status.h"
#include "vurna-client.h"
#include "vurna_version.h"

namespace vurna::send {

namespace {

// --help and --version; a failed write (a full device) is said.
int answer(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return kOk;
  return fail(kOsErr, (std::string("write error: ") + std::strerror(errno)).c_str());
}

int usage_error(const std::string& error) {
  std::fprintf(stderr, "vurna-send: %s\nTry 'vurna-send --help'.\n", error.c_str());
  return kUsage;
}

int run(const SendOptions& opt) {
  CommandList commands;
  const InputResult input = read_sources(opt.sources, commands);
  if (input.status != kOk) {
    fail(input.status, input.message.c_str());
    if (!input.send_what_was_read) return input.status;
  }
  // Nothing read, or blank lines only, makes no empty window.
  if (commands.filled() == 0) {
    if (input.status != kOk) return input.status;
    return fail(kDataErr, "nothing to send: the input holds no command; no conversation was opened");
  }
  std::unique_ptr<vurna_client, void (*)(vurna_client*)> c(vurna_client_new(), &vurna_client_free);
  if (!c) return fail(kOsErr, "out of memory");
  if (vurna_set_timeout(c.get(), opt.timeout_seconds) != VURNA_OK) return fail(kUsage, vurna_error(c.get()));
  if (const int r = open_conversation(c.get(), opt); r != kOk) return r;
  const int sent = send_and_close(c.get(), commands, opt.print_window);
  return sent != kOk ? sent : input.status;
}

}  // namespace

}  // namespace vurna::send

int main(int argc, char** argv) {
  using namespace vurna::send;
  SendOptions opt;
  std::string error;
  switch (parse_send_options(argc, argv, opt, error)) {
    case Parsed::Help: return answer(kSendHelp);
    case Parsed::Version: return answer(std::string("vurna-send (VURNA) ") + VURNA_VERSION + "\n");
    case Parsed::Usage: return usage_error(error);
    case Parsed::Run: break;
  }
  try {
    return run(opt);
  } catch (const std::bad_alloc&) {
    return fail(kOsErr, "out of memory");
  }
}
