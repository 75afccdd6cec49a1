// vurna-send: hands a report to VURNA as one conversation, through
// libvurna-client. All input is read before the conversation opens.
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "send_conversation.h"
#include "send_input.h"
#include "send_options.h"
#include "send_status.h"
#include "vurna-client.h"
#include "vurna_version.h"

namespace vurna::send {

namespace {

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
  std::unique_ptr<vurna_client, void (*)(vurna_client*)> c(vurna_client_new(), &vurna_client_free);
  if (!c) return fail(kOsErr, "out of memory");
  if (const int r = open_conversation(c.get(), opt); r != kOk) return r;
  const int sent = send_and_close(c.get(), commands);
  return sent != kOk ? sent : input.status;
}

}  // namespace

}  // namespace vurna::send

int main(int argc, char** argv) {
  using namespace vurna::send;
  SendOptions opt;
  std::string error;
  switch (parse_send_options(argc, argv, opt, error)) {
    case Parsed::Help: std::fputs(kSendHelp, stdout); return kOk;
    case Parsed::Version: std::printf("vurna-send %s\n", VURNA_VERSION); return kOk;
    case Parsed::Usage: return usage_error(error);
    case Parsed::Run: break;
  }
  try {
    return run(opt);
  } catch (const std::bad_alloc&) {
    return fail(kOsErr, "out of memory");
  }
}
