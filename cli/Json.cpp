#include "Json.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/Utf8.h"

namespace cli {

namespace {

using Library = nlohmann::ordered_json;

// Invalid UTF-8 in a string is written as U+FFFD rather than failing the whole output.
std::string Scalar(const Library& v) { return v.dump(-1, ' ', false, Library::error_handler_t::replace); }

// Whole numbers are written without a fraction, as integers are.
Library NumberValue(double d) {
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return static_cast<int64_t>(d);
  return d;
}

// The layout of the output: two-space indents, members on their own lines, and arrays of plain
// values kept on one line. The values themselves are written by the library.
void Write(const Library& v, std::string& out, int indent, int depth) {
  auto newline = [&](int d) {
    if (indent <= 0) return;
    out += '\n';
    out += std::string(static_cast<size_t>(indent * d), ' ');
  };
  if (v.is_array()) {
    if (v.empty()) {
      out += "[]";
      return;
    }
    bool flat = true;
    for (const auto& e : v) flat = flat && !e.is_structured();
    out += '[';
    bool first = true;
    for (const auto& e : v) {
      if (!first) out += flat && indent > 0 ? ", " : ",";
      first = false;
      if (!flat) newline(depth + 1);
      Write(e, out, indent, depth + 1);
    }
    if (!flat) newline(depth);
    out += ']';
  } else if (v.is_object()) {
    if (v.empty()) {
      out += "{}";
      return;
    }
    out += '{';
    bool first = true;
    for (const auto& [key, value] : v.items()) {
      if (!first) out += ',';
      first = false;
      newline(depth + 1);
      out += Scalar(Library(key));
      out += indent > 0 ? ": " : ":";
      Write(value, out, indent, depth + 1);
    }
    newline(depth);
    out += '}';
  } else {
    out += Scalar(v);
  }
}

}  // namespace

Json& Json::Set(const std::string& key, Json value) {
  auto& o = std::get<Object>(v_);
  o.emplace_back(key, std::move(value));
  return o.back().second;
}

Json& Json::Push(Json value) {
  auto& a = std::get<Array>(v_);
  a.push_back(std::move(value));
  return a.back();
}

const Json* Json::Find(const std::string& key) const {
  if (!IsObject()) return nullptr;
  for (auto& [k, v] : Members())
    if (k == key) return &v;
  return nullptr;
}

std::string JsonEscape(const std::string& s) { return Scalar(Library(base::ValidUtf8(s))); }

std::string JsonNumber(double d) { return Scalar(NumberValue(d)); }

// The library's value of this tree; objects keep their member order.
static Library ToLibrary(const Json& j) {
  if (j.IsBool()) return j.Bool();
  if (j.IsNumber()) return NumberValue(j.Number());
  // Names come from documents and settings and may hold any bytes: each ill-formed sequence
  // becomes one U+FFFD, the same way everywhere the system cleans text.
  if (j.IsString()) return base::ValidUtf8(j.String());
  if (j.IsArray()) {
    Library a = Library::array();
    for (const Json& e : j.Items()) a.push_back(ToLibrary(e));
    return a;
  }
  if (j.IsObject()) {
    Library o = Library::object();
    for (const auto& [k, v] : j.Members()) o[base::ValidUtf8(k)] = ToLibrary(v);
    return o;
  }
  return nullptr;
}

std::string Json::Dump(int indent) const {
  std::string out;
  Write(ToLibrary(*this), out, indent, 0);
  return out;
}

}  // namespace cli
