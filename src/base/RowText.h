// A name kept in 16 bytes: up to 14 bytes are held in place, a longer name in one block that its
// copies share, so a measured shape's name and the priced row's copy of it are one block. The
// collection's shapes and the cost rows hold one each; a std::string takes twice the room. Copies are made and dropped on
// the thread that runs the tool, as the records are.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace base {

class RowText {
 public:
  RowText() = default;
  RowText(std::string_view s) { Set(s); }  // NOLINT: a name is assigned from any text
  RowText(const std::string& s) : RowText(std::string_view(s)) {}  // NOLINT
  RowText(const char* s) : RowText(std::string_view(s ? s : "")) {}  // NOLINT
  RowText(const RowText& o) : bytes_(o.bytes_) {
    if (HeapBlock* b = Block()) ++b->refs;
  }
  RowText(RowText&& o) noexcept : bytes_(o.bytes_) { o.bytes_ = {}; }
  RowText& operator=(const RowText& o) {
    RowText copy(o);
    std::swap(bytes_, copy.bytes_);
    return *this;
  }
  RowText& operator=(RowText&& o) noexcept {
    RowText taken(std::move(o));
    std::swap(bytes_, taken.bytes_);
    return *this;
  }
  ~RowText() {
    if (HeapBlock* b = Block(); b && --b->refs == 0) ::operator delete(b);
  }

  std::string_view view() const {
    if (const HeapBlock* b = Block()) return {b->text, b->size};
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_[kTag]};
  }
  operator std::string() const { return std::string(view()); }  // NOLINT
  size_t size() const { return view().size(); }
  bool empty() const { return size() == 0; }
  void clear() { *this = RowText(); }

  friend bool operator==(const RowText& a, const RowText& b) { return a.view() == b.view(); }
  friend bool operator==(const RowText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const RowText& a, const char* b) { return a.view() == std::string_view(b ? b : ""); }
  friend std::ostream& operator<<(std::ostream& out, const RowText& t) { return out << t.view(); }

 private:
  // The last byte tells the kinds apart: the length of a name held in place, or kOnHeap; the
  // block's address is then in the first bytes.
  static constexpr size_t kTag = 15;
  static constexpr size_t kLocalMax = 14;
  static constexpr unsigned char kOnHeap = 0xFF;
  struct HeapBlock {
    uint32_t refs;
    uint32_t size;
    char text[8];  // the name's bytes, as many as it has
  };
  using Bytes = std::array<unsigned char, 16>;

  HeapBlock* Block() const {
    if (bytes_[kTag] != kOnHeap) return nullptr;
    HeapBlock* b;
    std::memcpy(&b, bytes_.data(), sizeof b);
    return b;
  }
  void Set(std::string_view s) {
    if (s.size() <= kLocalMax) {
      if (!s.empty()) std::memcpy(bytes_.data(), s.data(), s.size());
      bytes_[kTag] = static_cast<unsigned char>(s.size());
      return;
    }
    const size_t n = std::min<size_t>(s.size(), std::numeric_limits<uint32_t>::max());
    auto* b = static_cast<HeapBlock*>(::operator new(offsetof(HeapBlock, text) + n));
    b->refs = 1;
    b->size = static_cast<uint32_t>(n);
    std::memcpy(b->text, s.data(), n);
    std::memcpy(bytes_.data(), &b, sizeof b);
    bytes_[kTag] = kOnHeap;
  }

  Bytes bytes_{};
};

}  // namespace base
