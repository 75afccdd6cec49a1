/*
 * Runs a list of client-library steps, either in this process through the C API or through a
 * Python driver fed JSON lines, and returns one StepResult per step in the same shape for both, so
 * a test can compare the two bindings. run_client picks the path. run_in_c creates one
 * vurna_client on a worker thread and applies run_step to each step in order. run_in_python writes
 * the steps as JSON and reads one JSON object back per line. If Python writes anything to stderr
 * or exits nonzero, one extra "python failed" result is added at the end.
 */
#include "tests/client/client_driver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/app_harness.h"
#include "vurna-client.h"

namespace vurna::test {

namespace {

// A call name not listed leaves the status at VURNA_MISUSE without calling the library. The error
// and answer are still read from the client. exec passes the argument's length, so bytes after a
// NUL are kept. timeout with no argument uses "0".
StepResult run_step(vurna_client* c, const Step& step) {
  const char* arg = step.arg ? step.arg->c_str() : nullptr;
  vurna_status s = VURNA_MISUSE;
  long long confirmed = -1;
  int window = -1;
  if (step.call == "connect") s = vurna_connect(c, arg);
  else if (step.call == "open") s = vurna_open(c, arg);
  else if (step.call == "exec") s = vurna_exec_n(c, arg, step.arg ? step.arg->size() : 0);
  else if (step.call == "close") s = vurna_close(c, &confirmed);
  else if (step.call == "close_numbered") s = vurna_close_numbered(c, &confirmed, &window);
  else if (step.call == "picture_folder") s = vurna_set_picture_folder(c, arg);
  else if (step.call == "timeout") s = vurna_set_timeout(c, std::stod(step.arg.value_or("0")));
  StepResult r{vurna_status_name(s), vurna_error(c), std::nullopt, std::nullopt, vurna_answer(c)};
  // Both close and close_numbered start with "close". The count and window are reported only on
  // VURNA_OK, so failed calls leave them empty.
  if (step.call.starts_with("close") && s == VURNA_OK) r.confirmed = confirmed;
  if (step.call == "close_numbered" && s == VURNA_OK) r.window = window;
  return r;
}

std::vector<StepResult> run_in_c(const std::vector<Step>& steps) {
  std::vector<StepResult> results;
  std::atomic<bool> done{false};
  // The client is made and freed on this thread. results is written only here and is read only
  // after join.
  std::thread worker([&] {
    std::unique_ptr<vurna_client, void (*)(vurna_client*)> c(vurna_client_new(), &vurna_client_free);
    for (const Step& s : steps) results.push_back(run_step(c.get(), s));
    done = true;
  });
  // If the 60 s wait runs out, join still blocks until the worker ends.
  wait_until([&] { return done.load(); }, 60000);
  worker.join();
  return results;
}

QByteArray steps_as_json(const std::vector<Step>& steps) {
  QByteArray in;
  for (const Step& s : steps) {
    QJsonObject o{{"call", QString::fromStdString(s.call)}};
    if (s.arg) o["arg"] = QString::fromStdString(*s.arg);
    // Bytes that are no UTF-8 go as they are.
    if (s.arg) o["hex"] = QString::fromLatin1(QByteArray::fromStdString(*s.arg).toHex());
    in += QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n";
  }
  return in;
}

std::vector<StepResult> run_in_python(const std::vector<Step>& steps) {
  const ProcessResult p =
      run_process(VURNA_PYTHON3, {VURNA_CLIENT_DRIVER}, steps_as_json(steps), 60000, [](QProcess& p) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PYTHONPATH", VURNA_CLIENT_PYTHON_DIR);
        p.setProcessEnvironment(env);
      });
  std::vector<StepResult> results;
  // There is one JSON object per line. SkipEmptyParts drops the piece after the final line end.
  for (const QString& line : p.out.split('\n', Qt::SkipEmptyParts)) {
    const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
    StepResult r{o["status"].toString().toStdString(), o["error"].toString().toStdString(),
                 std::nullopt, std::nullopt, o["answer"].toString().toStdString()};
    // Fields that are not numbers stay empty, matching the C side on failure.
    if (o["confirmed"].isDouble()) r.confirmed = o["confirmed"].toInteger();
    if (o["window"].isDouble()) r.window = o["window"].toInteger();
    results.push_back(r);
  }
  if (!p.err.isEmpty() || p.exit_code != 0)
    results.push_back({"python failed", p.err.toStdString(), std::nullopt, std::nullopt, ""});
  return results;
}

}  // namespace

std::vector<StepResult> run_client(Language language, const std::vector<Step>& steps) {
  // Both paths take the same steps and return results of the same shape.
  return language == Language::C ? run_in_c(steps) : run_in_python(steps);
}

}  // namespace vurna::test
