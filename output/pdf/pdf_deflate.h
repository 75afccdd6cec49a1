// Stream compression for the PDF writer (zlib format, FlateDecode), with
// libdeflate.
#pragma once

#include <string>

struct libdeflate_compressor;

namespace vurna::pdf {

class Deflater {
 public:
  explicit Deflater(int level);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // data compressed into out (replacing what it held); false when the
  // compressor could not be made.
  bool compress(const std::string& data, std::string& out);

 private:
  libdeflate_compressor* c_;
};

}  // namespace vurna::pdf
