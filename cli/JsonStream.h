// JSON written to a stream as it is produced, in the CLI's layout: two-space indents, every member
// on its own line, arrays of plain values on one line. Nothing is held but the nesting.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class JsonStream {
 public:
  // `depth` is the nesting the first value is written at (for a part of a larger document).
  explicit JsonStream(std::ostream& out, int depth = 0) : out_(out), depth_(depth) {}

  void BeginObject();
  void EndObject();
  // A flat array holds plain values only and is written on one line.
  void BeginArray(bool flat);
  void EndArray();
  // The next member's name; its value follows.
  JsonStream& Key(std::string_view key);

  void String(const std::string& s);  // invalid UTF-8 becomes U+FFFD
  void Number(double d);              // whole numbers as integers
  void Bool(bool b);
  void Null();
  // A value already written in this layout at this nesting (a part kept from earlier).
  void Raw(const std::string& json);

  int Depth() const { return depth_ + static_cast<int>(open_.size()); }

 private:
  struct Open {
    bool object;
    bool flat;
    bool empty = true;
  };
  void BeforeValue();
  void NewLine(int depth);

  std::ostream& out_;
  int depth_;
  std::vector<Open> open_;
  bool afterKey_ = false;
};

}  // namespace cli
