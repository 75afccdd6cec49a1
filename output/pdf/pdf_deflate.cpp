/*
 * Wraps one libdeflate compressor with its level clamped to 0 .. 12. It compresses a whole string
 * in zlib format into a buffer sized by libdeflate's bound, then shrinks it to the bytes produced.
 */
#include "output/pdf/pdf_deflate.h"

#include <libdeflate.h>

#include <algorithm>

namespace vurna::pdf {

Deflater::Deflater(int level) : c_(libdeflate_alloc_compressor(std::clamp(level, 0, 12))) {}

Deflater::~Deflater() { libdeflate_free_compressor(c_); }

bool Deflater::compress(const std::string& data, std::string& out) {
  if (c_ == nullptr) return false;
  out.resize(libdeflate_zlib_compress_bound(c_, data.size()));
  const size_t n = libdeflate_zlib_compress(c_, data.data(), data.size(), out.data(), out.size());
  out.resize(n);
  return n != 0;
}

}  // namespace vurna::pdf
