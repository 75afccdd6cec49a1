#include "output/qt/cups_queue.h"

#include <cups/cups.h>

namespace vurna {

namespace {

std::string option(cups_dest_t* dest, const char* name) {
  const char* v = cupsGetOption(name, dest->num_options, dest->options);
  return v == nullptr ? std::string() : std::string(v);
}

std::string with_reason(std::string text, const std::string& reason) {
  if (!reason.empty()) text += " (" + reason + ")";
  return text;
}

// The IPP printer state "stopped".
constexpr const char* kStopped = "5";

}  // namespace

std::string queue_refusal(const std::string& queue) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
  if (dest == nullptr) return "there is no printer named '" + queue + "'";
  const std::string accepting = option(dest, "printer-is-accepting-jobs");
  const std::string state = option(dest, "printer-state");
  const std::string reason = option(dest, "printer-state-message");
  cupsFreeDests(1, dest);
  if (accepting == "false" || accepting == "0")
    return with_reason("the printer '" + queue + "' is not accepting jobs", reason);
  if (state == kStopped) return with_reason("the printer '" + queue + "' is stopped", reason);
  return {};
}

SpoolAnswer submit_pdf(const std::string& queue, const std::string& pdf_path,
                       const std::string& title, const SpoolOptions& options) {
  SpoolAnswer answer;
  if (std::string refusal = queue_refusal(queue); !refusal.empty()) {
    answer.error = std::move(refusal);
    return answer;
  }
  int count = 0;
  cups_option_t* opts = nullptr;
  for (const auto& [name, value] : options)
    count = cupsAddOption(name.c_str(), value.c_str(), count, &opts);
  answer.job_id = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), pdf_path.c_str(),
                                 title.c_str(), count, opts);
  cupsFreeOptions(count, opts);
  if (answer.job_id <= 0) {
    answer.job_id = 0;
    answer.error = "the printer '" + queue + "' refused the job: " + cupsLastErrorString();
  }
  return answer;
}

}  // namespace vurna
