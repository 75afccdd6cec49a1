// An OutputFile as a Qt I/O device, for writers that stream into one (the
// PDF writer, the image writer). A write that fails fails the device, so
// the writer sees it, and the OutputFile keeps the reason.
#pragma once

#include <QIODevice>

#include "output/output_file.h"

namespace vurna {

class OutputFileDevice : public QIODevice {
 public:
  explicit OutputFileDevice(OutputFile& file) : file_(file) { open(QIODevice::WriteOnly); }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 len) override {
    return file_.write(data, static_cast<size_t>(len)) ? len : -1;
  }

 private:
  OutputFile& file_;
};

}  // namespace vurna
