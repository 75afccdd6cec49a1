#include "output/qt/cups_queue.h"

#include <cups/cups.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

namespace vurna {

namespace {

// A connection to the print server that gives up when the server has been
// silent for kPrintServerSeconds (or when stop is set), asked one small
// question as it is made to learn whether the server answers at all. When
// nothing listens, http() is libcups's own connection, on which every
// question fails at once.
class PrintServer {
 public:
  explicit PrintServer(const std::atomic<bool>* stop) : stop_(stop) {
    const auto start = std::chrono::steady_clock::now();
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         kPrintServerSeconds * 1000, nullptr);
    if (http_ == nullptr) {
      const bool waited = std::chrono::steady_clock::now() - start >= std::chrono::seconds(kPrintServerSeconds);
      if (errno == ETIMEDOUT || waited) silence_ = silent_text();
      return;
    }
    // Each wait ends after a quarter of a second to ask keep_waiting.
    httpSetTimeout(http_, 0.25, &PrintServer::keep_waiting, this);
    ipp_t* answer = cupsDoRequest(http_, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    if (answer == nullptr && (httpError(http_) == ETIMEDOUT || stopped())) silence_ = silent_text();
    ippDelete(answer);
  }
  ~PrintServer() {
    if (http_ != nullptr) httpClose(http_);
  }
  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  http_t* http() const { return http_ != nullptr ? http_ : CUPS_HTTP_DEFAULT; }
  // "" when the server answered, or when nothing listens.
  const std::string& silence() const { return silence_; }

 private:
  bool stopped() const { return stop_ != nullptr && stop_->load(); }

  static int keep_waiting(http_t* http, void* data) {
    const auto* self = static_cast<const PrintServer*>(data);
    return !self->stopped() && std::time(nullptr) - httpGetActivity(http) < kPrintServerSeconds;
  }

  static std::string silent_text() {
    return std::string("the print server (CUPS at ") + cupsServer() + ") does not answer";
  }

  const std::atomic<bool>* stop_;
  http_t* http_ = nullptr;
  std::string silence_;
};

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

std::string destination_name(const cups_dest_t& dest) {
  std::string name = dest.name;
  if (dest.instance != nullptr) name += std::string("/") + dest.instance;
  return name;
}

std::vector<std::string> names_on(http_t* http) {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http, &dests);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(destination_name(dests[i]));
  cupsFreeDests(count, dests);
  return names;
}

// The spooler's queues, sorted by name, as "a, b, c".
std::string queue_list(http_t* http) {
  std::string list;
  for (const std::string& name : names_on(http)) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// The spooler's reason without its full stop, to go on in a sentence.
std::string as_clause(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// A destination as the spooler knows it, with the person's saved options.
struct Destination {
  explicit Destination(const PrintServer& server, const std::string& name) {
    const size_t slash = name.find('/');
    queue = name.substr(0, slash);
    if (slash != std::string::npos) instance = name.substr(slash + 1);
    dest = cupsGetNamedDest(server.http(), queue.c_str(), instance.empty() ? nullptr : instance.c_str());
  }
  ~Destination() {
    if (dest != nullptr) cupsFreeDests(1, dest);
  }
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;

  std::string queue, instance;
  cups_dest_t* dest = nullptr;
};

// Why the destination cannot take a job now, "" when it can.
std::string refusal_of(const PrintServer& server, const Destination& d, const std::string& name) {
  if (!server.silence().empty()) return server.silence();
  if (d.dest == nullptr) return "there is no printer named '" + name + "'";
  const std::string accepting = option(d.dest, "printer-is-accepting-jobs");
  const std::string state = option(d.dest, "printer-state");
  const std::string reason = option(d.dest, "printer-state-message");
  if (accepting == "false" || accepting == "0")
    return with_reason("the printer '" + name + "' is not accepting jobs", reason);
  if (state == kStopped) return with_reason("the printer '" + name + "' is stopped", reason);
  return {};
}

// What the spooler says of a queue beside its options: these are no
// options of a job.
bool describes_the_queue(const std::string& name) {
  return name.starts_with("printer-") || name.starts_with("marker-") || name == "device-uri" ||
         name == "auth-info-required";
}

// The job's options: the person's, and under them the options saved for
// the destination, as lp merges them.
int job_options(const SpoolOptions& options, const cups_dest_t& dest, cups_option_t** opts) {
  int count = 0;
  for (const auto& [name, value] : options) count = cupsAddOption(name.c_str(), value.c_str(), count, opts);
  for (int i = 0; i < dest.num_options; ++i) {
    const cups_option_t& saved = dest.options[i];
    if (describes_the_queue(saved.name) || cupsGetOption(saved.name, count, *opts) != nullptr) continue;
    count = cupsAddOption(saved.name, saved.value, count, opts);
  }
  return count;
}

// Sends the PDF as the job's one document; "" when the spooler took it all,
// otherwise what went wrong.
std::string send_document(http_t* http, const std::string& queue, int job, int pdf,
                          const std::string& title) {
  if (::lseek(pdf, 0, SEEK_SET) != 0) return std::string("cannot read it back: ") + std::strerror(errno);
  if (cupsStartDocument(http, queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
    return cupsLastErrorString();
  std::vector<char> buffer(64 * 1024);
  std::string failure;
  while (failure.empty()) {
    const ssize_t n = ::read(pdf, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = std::string("cannot read it back: ") + std::strerror(errno);
    if (n <= 0) break;
    if (cupsWriteRequestData(http, buffer.data(), static_cast<size_t>(n)) != HTTP_STATUS_CONTINUE)
      failure = cupsLastErrorString();
  }
  // The request is finished in any case, so that the connection serves again.
  const ipp_status_t status = cupsFinishDocument(http, queue.c_str());
  if (failure.empty() && status > IPP_STATUS_OK_CONFLICTING) failure = cupsLastErrorString();
  return failure;
}

int open_job_file_in(const QString& folder, std::string& error) {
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

}  // namespace

std::string print_server_silence(const std::atomic<bool>* stop) {
  return PrintServer(stop).silence();
}

NoPrintServer::NoPrintServer() : server_(cupsServer()) { cupsSetServer("/nonexistent/vurna/no-print-server"); }

NoPrintServer::~NoPrintServer() { cupsSetServer(server_.c_str()); }

DefaultQueue default_queue(const std::atomic<bool>* stop) {
  DefaultQueue found;
  const PrintServer server(stop);
  if (!server.silence().empty()) {
    found.refusal = server.silence();
    return found;
  }
  cups_dest_t* dest = cupsGetNamedDest(server.http(), nullptr, nullptr);
  if (dest != nullptr) {
    found.name = destination_name(*dest);
    cupsFreeDests(1, dest);
    return found;
  }
  const std::string why = cupsLastErrorString();
  const std::string queues = queue_list(server.http());
  found.queues_to_name = !queues.empty();
  if (queues.empty()) {
    found.refusal = "no printer is available";
  } else if (why.find("environment variable") != std::string::npos ||
             why.find("lpoptions") != std::string::npos) {
    found.refusal = as_clause(why) + "; the printers are " + queues;
  } else {
    found.refusal = "there is no default printer; the printers are " + queues;
  }
  return found;
}

DefaultQueueLookup::DefaultQueueLookup(std::function<void(const DefaultQueue&)> done)
    : done_(std::move(done)) {
  thread_ = std::thread([this] {
    const DefaultQueue found = default_queue(&stop_);
    if (stop_) return;
    // Queued to the lookup's own thread; dropped if the receiver is gone,
    // which cannot happen before this thread was joined.
    QMetaObject::invokeMethod(&receiver_, [this, found] { done_(found); }, Qt::QueuedConnection);
  });
}

DefaultQueueLookup::~DefaultQueueLookup() {
  stop_ = true;
  thread_.join();
}

std::vector<std::string> queue_names() {
  const PrintServer server(nullptr);
  if (!server.silence().empty()) return {};
  return names_on(server.http());
}

std::string queue_refusal(const std::string& destination) {
  const PrintServer server(nullptr);
  if (!server.silence().empty()) return server.silence();
  const Destination d(server, destination);
  return refusal_of(server, d, destination);
}

SpoolAnswer submit_pdf(const std::string& destination, int pdf, const std::string& title,
                       const SpoolOptions& options) {
  SpoolAnswer answer;
  const PrintServer server(nullptr);
  if (!server.silence().empty()) {
    answer.error = server.silence();
    return answer;
  }
  const Destination d(server, destination);
  if (std::string refusal = refusal_of(server, d, destination); !refusal.empty()) {
    answer.error = std::move(refusal);
    return answer;
  }
  cups_option_t* opts = nullptr;
  const int count = job_options(options, *d.dest, &opts);
  const int job = cupsCreateJob(server.http(), d.queue.c_str(), title.c_str(), count, opts);
  cupsFreeOptions(count, opts);
  if (job <= 0) {
    answer.error = "the printer '" + destination + "' refused the job: " + cupsLastErrorString();
    return answer;
  }
  std::string failure = send_document(server.http(), d.queue, job, pdf, title);
  if (!failure.empty()) {
    cupsCancelJob2(server.http(), d.queue.c_str(), job, 0);
    answer.error = "the job for the printer '" + destination + "' failed: " + failure;
    return answer;
  }
  answer.job_id = job;
  return answer;
}

int open_job_file(std::string& error) {
  // The runtime folder when it is there and takes the file, else the
  // temporary folder.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
    std::string ignored;
    const int fd = open_job_file_in(runtime, ignored);
    if (fd >= 0) return fd;
  }
  return open_job_file_in(QDir::tempPath(), error);
}

}  // namespace vurna
