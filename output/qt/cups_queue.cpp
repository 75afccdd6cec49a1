#include "output/qt/cups_queue.h"

#include <cups/cups.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>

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

// The spooler's queues, sorted by name, as "a, b, c".
std::string queue_list() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::string list;
  for (int i = 0; i < count; ++i) {
    if (!list.empty()) list += ", ";
    list += dests[i].name;
    if (dests[i].instance != nullptr) list += std::string("/") + dests[i].instance;
  }
  cupsFreeDests(count, dests);
  return list;
}

// The spooler's reason without its full stop, to go on in a sentence.
std::string as_clause(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Sends the PDF as the job's one document; "" when the spooler took it all,
// otherwise what went wrong.
std::string send_document(const std::string& queue, int job, int pdf, const std::string& title) {
  if (::lseek(pdf, 0, SEEK_SET) != 0) return std::string("cannot read it back: ") + std::strerror(errno);
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) !=
      HTTP_STATUS_CONTINUE)
    return cupsLastErrorString();
  std::vector<char> buffer(64 * 1024);
  std::string failure;
  while (failure.empty()) {
    const ssize_t n = ::read(pdf, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = std::string("cannot read it back: ") + std::strerror(errno);
    if (n <= 0) break;
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer.data(), static_cast<size_t>(n)) !=
        HTTP_STATUS_CONTINUE)
      failure = cupsLastErrorString();
  }
  // The request is finished in any case, so that the connection serves again.
  const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
  if (failure.empty() && status > IPP_STATUS_OK_CONFLICTING) failure = cupsLastErrorString();
  return failure;
}

}  // namespace

DefaultQueue default_queue() {
  DefaultQueue found;
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest != nullptr) {
    found.name = dest->name;
    if (dest->instance != nullptr) found.name += std::string("/") + dest->instance;
    cupsFreeDests(1, dest);
    return found;
  }
  const std::string why = cupsLastErrorString();
  const std::string queues = queue_list();
  if (queues.empty()) {
    found.refusal = "no printer is available";
  } else if (why.find("environment variable") != std::string::npos) {
    found.refusal = as_clause(why) + "; the printers are " + queues;
  } else {
    found.refusal = "there is no default printer; the printers are " + queues;
  }
  return found;
}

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

SpoolAnswer submit_pdf(const std::string& queue, int pdf, const std::string& title,
                       const SpoolOptions& options) {
  SpoolAnswer answer;
  if (std::string refusal = queue_refusal(queue); !refusal.empty()) {
    answer.error = std::move(refusal);
    return answer;
  }
  int count = 0;
  cups_option_t* opts = nullptr;
  for (const auto& [name, value] : options)
    count = cupsAddOption(name.c_str(), value.c_str(), count, &opts);
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), count, opts);
  cupsFreeOptions(count, opts);
  if (job <= 0) {
    answer.error = "the printer '" + queue + "' refused the job: " + cupsLastErrorString();
    return answer;
  }
  std::string failure = send_document(queue, job, pdf, title);
  if (!failure.empty()) {
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    answer.error = "the job for the printer '" + queue + "' failed: " + failure;
    return answer;
  }
  answer.job_id = job;
  return answer;
}

int open_job_file(std::string& error) {
  QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::tempPath();
  const QByteArray dir = QFile::encodeName(folder);
  int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  QByteArray name = dir + "/vurna-job-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot make the print job's file in " + folder.toStdString() + ": " + std::strerror(errno);
    return -1;
  }
  ::unlink(name.constData());
  return fd;
}

}  // namespace vurna
