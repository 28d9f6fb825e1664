/*
 * Turns JSON values into the CLI's text and looks up object members. Write recurses through arrays
 * and objects and lays them out itself, while nlohmann's dump prints only single scalars, through
 * Scalar. Floating-point numbers pass through NumberValue and strings through JsonEscape, so
 * DumpJson and the streaming writer, which calls JsonEscape and JsonNumber, spell them alike.
 */
#include "Json.h"

#include <cmath>

#include "base/Utf8.h"

namespace cli {

namespace {

std::string Scalar(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Whole numbers are written without a fraction, as integers are.
Json NumberValue(double d) {
  // Below 1e15 a whole double converts to int64_t exactly: 3.0 gives 3, 2.5 stays as it is.
  // Infinity and NaN stay doubles, which dump writes as null.
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return static_cast<int64_t>(d);
  return d;
}

void Write(const Json& v, std::string& out, int indent, int depth) {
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
    // With an indent, one nested array or object puts every element on its own line: [1, 2] stays
    // together, [1, [2]] is spread out.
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
      out += JsonEscape(key);
      out += indent > 0 ? ": " : ":";
      Write(value, out, indent, depth + 1);
    }
    newline(depth);
    out += '}';
  } else if (v.is_string()) {
    out += JsonEscape(v.get_ref<const std::string&>());
  } else if (v.is_number_float()) {
    out += Scalar(NumberValue(v.get<double>()));
  } else {
    // Integers come here without a detour through double, so large 64-bit values keep all digits.
    out += Scalar(v);
  }
}

}  // namespace

const Json* Find(const Json& object, const std::string& key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  // Points into the object, so it holds only while the object is unchanged.
  return it == object.end() ? nullptr : &*it;
}

std::string DumpJson(const Json& value, int indent) {
  std::string out;
  Write(value, out, indent, 0);
  return out;
}

// Names come from documents and settings and may hold any bytes.
std::string JsonEscape(const std::string& s) { return Scalar(Json(base::ValidUtf8(s))); }

std::string JsonNumber(double d) { return Scalar(NumberValue(d)); }

}  // namespace cli
