// Asking the print spooler (CUPS) about its queues and handing a finished
// PDF to it, never waiting on it without a limit.
//
// Every call here talks to the print server over a connection of its own
// that gives up when the server has said nothing for kPrintServerSeconds
// (see print_server_silence()): a server that takes the connection and
// never answers holds nobody up for long.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vurna {

using SpoolOptions = std::vector<std::pair<std::string, std::string>>;

// How long the print server may stay silent before VURNA gives up on it.
constexpr int kPrintServerSeconds = 4;

struct SpoolAnswer {
  int job_id = 0;     // the spooler's job number, when it took the job
  std::string error;  // why it did not, otherwise
};

// Why the print server cannot be asked now: "" when it answers a small
// question within the limit, or when there is none to ask (nothing listens:
// every question then fails at once); otherwise that it does not answer.
// Qt's printer classes ask the server without any limit: call them only
// when this is "". stop, when given and set, ends the wait early.
std::string print_server_silence(const std::atomic<bool>* stop = nullptr);

// While it lives, libcups on this thread (and Qt's printer classes, which
// go through it) reaches no print server: every question fails at once.
// For making a QPrinter, which asks the server for its default printer.
class NoPrintServer {
 public:
  NoPrintServer();
  ~NoPrintServer();
  NoPrintServer(const NoPrintServer&) = delete;
  NoPrintServer& operator=(const NoPrintServer&) = delete;

 private:
  std::string server_;
};

// The queue a job goes to when nobody names one, found as lp finds it:
// LPDEST or PRINTER, the user's lpoptions, the spooler's default. Without
// one, refusal says why (in lp's words where lp has them) and names the
// queues there are.
struct DefaultQueue {
  std::string name;     // "" when there is none ("queue" or "queue/instance")
  std::string refusal;  // why there is none
  bool queues_to_name = false;  // there are queues, one of which may be named
};
DefaultQueue default_queue(const std::atomic<bool>* stop = nullptr);

// Finds the default queue on a thread of its own. done(found) runs on the
// thread that made the lookup, from its event loop, unless the lookup is
// destroyed first; destroying it stops the asking within a quarter of a
// second.
class DefaultQueueLookup {
 public:
  explicit DefaultQueueLookup(std::function<void(const DefaultQueue&)> done);
  ~DefaultQueueLookup();
  DefaultQueueLookup(const DefaultQueueLookup&) = delete;
  DefaultQueueLookup& operator=(const DefaultQueueLookup&) = delete;

 private:
  std::function<void(const DefaultQueue&)> done_;
  std::atomic<bool> stop_{false};
  QObject receiver_;  // lives on the thread that made the lookup
  std::thread thread_;
};

// The spooler's queues, "queue" or "queue/instance", sorted by name.
std::vector<std::string> queue_names();

// Why the destination ("queue" or "queue/instance") cannot take a job now
// ("" when it can): the server is silent, there is no such queue, it is
// not accepting jobs, or it is stopped.
std::string queue_refusal(const std::string& destination);

// Submits the PDF that the open file descriptor pdf holds (read from its
// start) to the destination ("queue" or "queue/instance") as one job named
// title, with the options (copies, collate, sides, ...); the options the
// person saved for the destination (lpoptions) go under them, as lp merges
// them. The spooler's answer comes back.
SpoolAnswer submit_pdf(const std::string& destination, int pdf, const std::string& title,
                       const SpoolOptions& options);

// An unnamed file for the spooler's copy of a job: no other user can open
// it, and no name in a shared folder can be taken before it is made. The
// user's runtime folder is preferred to the temporary folder. Where the file
// system has no unnamed files, a file of a random name and mode 0600 is made
// and its name removed at once. -1 with the reason in error on failure.
int open_job_file(std::string& error);

}  // namespace vurna
