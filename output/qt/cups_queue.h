// Handing a finished PDF to the print spooler (CUPS) and reading its answer.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vurna {

using SpoolOptions = std::vector<std::pair<std::string, std::string>>;

struct SpoolAnswer {
  int job_id = 0;     // the spooler's job number, when it took the job
  std::string error;  // why it did not, otherwise
};

// The queue a job goes to when nobody names one, found as lp finds it:
// LPDEST or PRINTER, the user's lpoptions, the spooler's default. Without
// one, refusal says why and names the queues there are.
struct DefaultQueue {
  std::string name;     // "" when there is none
  std::string refusal;  // why there is none
};
DefaultQueue default_queue();

// Why the queue cannot take a job now ("" when it can): there is no such
// queue, it is not accepting jobs, or it is stopped.
std::string queue_refusal(const std::string& queue);

// Submits the PDF that the open file descriptor pdf holds (read from its
// start) to the queue as one job named title, with the options (copies,
// collate, sides, ...); the spooler's answer comes back.
SpoolAnswer submit_pdf(const std::string& queue, int pdf, const std::string& title,
                       const SpoolOptions& options);

// An unnamed file for the spooler's copy of a job: no other user can open
// it, and no name in a shared folder can be taken before it is made. The
// user's runtime folder is preferred to the temporary folder. Where the file
// system has no unnamed files, a file of a random name and mode 0600 is made
// and its name removed at once. -1 with the reason in error on failure.
int open_job_file(std::string& error);

}  // namespace vurna
