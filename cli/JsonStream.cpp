/*
 * Writes JSON piece by piece, with the stack of open containers deciding commas, line breaks and
 * indents. Every value first calls BeforeValue, which places the separator, or nothing straight
 * after a Key. Begin and End calls must pair up, and each Key needs an open object and one value
 * after it.
 */
#include "JsonStream.h"

#include "Json.h"

namespace cli {

void JsonStream::NewLine(int depth) {
  out_ << '\n';
  for (int i = 0; i < depth; ++i) out_ << "  ";
}

// Separates a value from the one before it in its array; a member's value follows its key.
void JsonStream::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (open_.empty()) return;
  Open& a = open_.back();
  if (!a.empty) out_ << (a.flat ? ", " : ",");
  if (!a.flat) NewLine(Depth());
  a.empty = false;
}

JsonStream& JsonStream::Key(std::string_view key) {
  Open& o = open_.back();
  if (!o.empty) out_ << ',';
  // Set here because BeforeValue returns early after a key and does not reach its own update.
  o.empty = false;
  NewLine(Depth());
  out_ << JsonEscape(std::string(key)) << ": ";
  afterKey_ = true;
  return *this;
}

void JsonStream::BeginObject() {
  BeforeValue();
  out_ << '{';
  // Pushed after BeforeValue, whose comma and indent belong to the enclosing container.
  open_.push_back({true, false});
}

void JsonStream::EndObject() {
  const bool empty = open_.back().empty;
  // Popped first so that Depth gives the enclosing level, where the closing brace lines up; an
  // empty object stays {}.
  open_.pop_back();
  if (!empty) NewLine(Depth());
  out_ << '}';
}

void JsonStream::BeginArray(bool flat) {
  BeforeValue();
  out_ << '[';
  open_.push_back({false, flat});
}

void JsonStream::EndArray() {
  const Open a = open_.back();
  open_.pop_back();
  if (!a.empty && !a.flat) NewLine(Depth());
  out_ << ']';
}

void JsonStream::String(const std::string& s) {
  BeforeValue();
  out_ << JsonEscape(s);
}

void JsonStream::Number(double d) {
  BeforeValue();
  out_ << JsonNumber(d);
}

void JsonStream::Bool(bool b) {
  BeforeValue();
  out_ << (b ? "true" : "false");
}

void JsonStream::Null() {
  BeforeValue();
  out_ << "null";
}

void JsonStream::Raw(const std::string& json) {
  BeforeValue();
  out_ << json;
}

}  // namespace cli
