// What every fuzz target shares: a headless platform on a temporary root made once per process,
// and a reader of the input's bytes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "peers/headless/HeadlessPlatform.h"

namespace fuzz {

headless::HeadlessPlatform& Platform();
// Writes bytes to a file under the root ("ini/LangAI.ini"), creating its folder.
void WriteRootFile(const std::string& relative, const uint8_t* data, size_t size);
// Aborts with the message: a broken invariant is a finding like a crash.
[[noreturn]] void Broken(const char* what);

// Takes values from the front of the input; past its end every value reads as zero.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : p_(data), n_(size) {}
  bool Empty() const { return n_ == 0; }
  size_t Left() const { return n_; }
  uint8_t Byte() {
    if (!n_) return 0;
    --n_;
    return *p_++;
  }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  // A double that is often special: NaN, infinities, huge, tiny, zero, or a plain small number.
  double Number() {
    static const double special[] = {std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     1e300, -1e300, 1e-300, 0.0, -0.0, 1.7e308, 4.9e-324};
    const uint8_t kind = Byte();
    if (kind < 24) return special[kind % 10];
    if (kind < 48) {
      double d = 0;
      uint8_t raw[8] = {};
      for (auto& b : raw) b = Byte();
      std::memcpy(&d, raw, 8);
      return d;
    }
    return (static_cast<int16_t>(Word())) / 8.0;
  }
  // Up to max bytes as a string.
  std::string Text(size_t max) {
    size_t len = std::min<size_t>(Byte(), max);
    len = std::min(len, n_);
    std::string s(reinterpret_cast<const char*>(p_), len);
    p_ += len;
    n_ -= len;
    return s;
  }
  std::string Rest() {
    std::string s(reinterpret_cast<const char*>(p_), n_);
    p_ += n_;
    n_ = 0;
    return s;
  }

 private:
  const uint8_t* p_;
  size_t n_;
};

}  // namespace fuzz
