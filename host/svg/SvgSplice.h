// Writing an edited XML tree as the text it was parsed from, with only the edited nodes changed:
// every node that is as it was read, where it was read, comes out as its bytes in the source
// text; a changed start tag keeps the text of its unchanged attributes; only new nodes and new
// attribute values are written afresh. The text goes to a sink as it is made, in pieces of a
// bounded size.
#pragma once

#include <pugixml.hpp>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/headless/FileWrite.h"

namespace host::svg::detail {

// The written text as it is made: gathered into pieces of at most kPiece bytes, each handed to
// the sink when it is full; a long run of text is handed on in such pieces too.
class Output {
 public:
  static constexpr size_t kPiece = size_t{1} << 16;
  explicit Output(headless::ByteSink& sink) : sink_(sink) { buffer_.reserve(kPiece); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void append(std::string_view s) {
    while (!s.empty()) {
      const size_t n = std::min(s.size(), kPiece - buffer_.size());
      buffer_.append(s.substr(0, n));
      s.remove_prefix(n);
      if (buffer_.size() == kPiece) Flush();
    }
  }
  Output& operator+=(std::string_view s) {
    append(s);
    return *this;
  }
  Output& operator+=(char c) {
    buffer_ += c;
    if (buffer_.size() == kPiece) Flush();
    return *this;
  }
  // Hands what is gathered to the sink.
  void Flush() {
    if (buffer_.empty()) return;
    sink_.Write(buffer_);
    buffer_.clear();
  }
  // Drops what is gathered and not yet handed on.
  void Drop() { buffer_.clear(); }

 private:
  headless::ByteSink& sink_;
  std::string buffer_;
};

// The bytes of a file in the given encoding as UTF-8, the way pugixml converts them before it
// parses (a byte order mark included), so that node offsets index the result. False for an
// encoding this cannot convert.
bool ToUtf8(const std::string& bytes, pugi::xml_encoding encoding, std::string& out);
// UTF-8 text back in the encoding; a character Latin-1 cannot hold becomes a character reference.
std::string FromUtf8(std::string_view text, pugi::xml_encoding encoding);

// A sink in front of another that may hold back the end of what it was handed (carry_) until
// what follows tells what it is; starting over drops it.
class CarryingSink : public headless::ByteSink {
 public:
  explicit CarryingSink(headless::ByteSink& next) : next_(next) {}
  bool Restart() override {
    carry_.clear();
    return next_.Restart();
  }
  bool Restartable() const override { return next_.Restartable(); }

 protected:
  headless::ByteSink& next_;
  std::string carry_;
};

// FromUtf8 as a sink in front of another: the UTF-8 text handed to it goes on in the encoding,
// exactly as FromUtf8 of the whole text would, however the text is cut. Finish hands on a
// character cut off at the end.
class EncodingSink : public CarryingSink {
 public:
  EncodingSink(headless::ByteSink& next, pugi::xml_encoding encoding) : CarryingSink(next), encoding_(encoding) {}
  void Write(std::string_view bytes) override;
  void Finish();

 private:
  pugi::xml_encoding encoding_;
};

// Replaces each `from` in what is handed to it with `to`, as one scan from the start of the
// whole text would, however the text is cut: a tail that may begin a `from` waits for what
// follows. Finish hands on that tail.
class ReplacingSink : public CarryingSink {
 public:
  ReplacingSink(headless::ByteSink& next, std::string from, std::string to)
      : CarryingSink(next), from_(std::move(from)), to_(std::move(to)) {}
  void Write(std::string_view bytes) override;
  void Finish();

 private:
  std::string from_, to_;
};

// Which node of the source tree a node of the edited tree is, or is a copy of.
using Origins = std::unordered_map<const void*, pugi::xml_node>;

// Attribute values the writer makes only when they are written, so that the tree does not hold
// them (the path data of a redrawn path, or of each of a thousand copies of a large one). Such an
// attribute has an empty value in the tree.
class LateValues {
 public:
  virtual ~LateValues() = default;
  // The value of the attribute when it is one of those (made in scratch, or kept elsewhere);
  // nullopt-like: a view with a null data pointer when the attribute holds its own value.
  virtual std::string_view Value(const pugi::xml_attribute& attribute, std::string& scratch) const = 0;
};

// Writes `edited` as `text` (the UTF-8 text `source` was parsed from with node offsets) with the
// edits spliced in. False when the text does not match the tree; what was written to `out` is
// then to be discarded. `late` gives the values the tree does not hold (may be null).
bool Splice(std::string_view text, const pugi::xml_document& source, const pugi::xml_document& edited,
            const Origins& origins, const LateValues* late, Output& out);

}  // namespace host::svg::detail
