#include "Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cli {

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

std::string JsonEscape(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string JsonNumber(double d) {
  if (!std::isfinite(d)) return "null";
  if (d == std::floor(d) && std::fabs(d) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return buf;
  }
  char buf[40];
  for (int prec = 15; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  return buf;
}

void Json::DumpTo(std::string& out, int indent, int depth) const {
  auto newline = [&](int d) {
    if (indent <= 0) return;
    out += '\n';
    out += std::string(static_cast<size_t>(indent * d), ' ');
  };
  if (std::holds_alternative<std::nullptr_t>(v_)) out += "null";
  else if (IsBool()) out += Bool() ? "true" : "false";
  else if (IsNumber()) out += JsonNumber(Number());
  else if (IsString()) out += JsonEscape(String());
  else if (IsArray()) {
    const auto& a = Items();
    if (a.empty()) { out += "[]"; return; }
    // Arrays of plain values stay on one line.
    bool flat = true;
    for (auto& e : a) flat = flat && !e.IsArray() && !e.IsObject();
    out += '[';
    for (size_t i = 0; i < a.size(); ++i) {
      if (i) out += flat ? ", " : ",";
      if (!flat) newline(depth + 1);
      a[i].DumpTo(out, indent, depth + 1);
    }
    if (!flat) newline(depth);
    out += ']';
  } else {
    const auto& o = Members();
    if (o.empty()) { out += "{}"; return; }
    out += '{';
    for (size_t i = 0; i < o.size(); ++i) {
      if (i) out += ',';
      newline(depth + 1);
      out += JsonEscape(o[i].first);
      out += indent > 0 ? ": " : ":";
      o[i].second.DumpTo(out, indent, depth + 1);
    }
    newline(depth);
    out += '}';
  }
}

std::string Json::Dump(int indent) const {
  std::string out;
  DumpTo(out, indent, 0);
  return out;
}

}  // namespace cli
