// An OutputFile as a Qt I/O device, for writers that stream into one (the
// PDF writer, the image writer). Writers hand over many small pieces, so
// they are gathered into blocks before they reach the file; the last block
// goes when the device is destroyed, before the file is committed. A write
// that fails fails the device from then on, so the writer sees it, and the
// OutputFile keeps the reason (and refuses to commit).
#pragma once

#include <QIODevice>
#include <string>

#include "output/output_file.h"

namespace vurna {

class OutputFileDevice : public QIODevice {
 public:
  static constexpr size_t kBlock = 64 * 1024;

  explicit OutputFileDevice(OutputFile& file) : file_(file) {
    block_.reserve(kBlock);
    open(QIODevice::WriteOnly);
  }
  ~OutputFileDevice() override { write_block(); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 len) override {
    if (failed_) return -1;
    block_.append(data, static_cast<size_t>(len));
    if (block_.size() >= kBlock && !write_block()) return -1;
    return len;
  }

 private:
  bool write_block() {
    if (!failed_ && !block_.empty()) failed_ = !file_.write(block_.data(), block_.size());
    block_.clear();
    return !failed_;
  }

  OutputFile& file_;
  std::string block_;
  bool failed_ = false;
};

}  // namespace vurna
