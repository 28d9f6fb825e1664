// The CLI's JSON values, built in the order they are printed, and written through nlohmann-json.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace cli {

class Json {
 public:
  using Array = std::vector<Json>;
  using Object = std::vector<std::pair<std::string, Json>>;

  Json() : v_(nullptr) {}
  Json(std::nullptr_t) : v_(nullptr) {}
  Json(bool b) : v_(b) {}
  Json(int i) : v_(static_cast<double>(i)) {}
  Json(double d) : v_(d) {}
  Json(const char* s) : v_(std::string(s)) {}
  Json(std::string s) : v_(std::move(s)) {}
  Json(Array a) : v_(std::move(a)) {}
  Json(Object o) : v_(std::move(o)) {}

  static Json MakeObject() { return Json(Object{}); }
  static Json MakeArray() { return Json(Array{}); }
  // Adds a member to an object or an element to an array.
  Json& Set(const std::string& key, Json value);
  Json& Push(Json value);
  const Json* Find(const std::string& key) const;

  bool IsString() const { return std::holds_alternative<std::string>(v_); }
  bool IsArray() const { return std::holds_alternative<Array>(v_); }
  bool IsObject() const { return std::holds_alternative<Object>(v_); }
  bool IsBool() const { return std::holds_alternative<bool>(v_); }
  bool IsNumber() const { return std::holds_alternative<double>(v_); }
  const std::string& String() const { return std::get<std::string>(v_); }
  const Array& Items() const { return std::get<Array>(v_); }
  const Object& Members() const { return std::get<Object>(v_); }
  bool Bool() const { return std::get<bool>(v_); }
  double Number() const { return std::get<double>(v_); }

  // Arrays of plain values stay on one line; everything else is indented by `indent`.
  std::string Dump(int indent = 2) const;

 private:
  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> v_;
};

// A string as JSON writes it, quoted; invalid UTF-8 becomes U+FFFD.
std::string JsonEscape(const std::string& s);
// A number as JSON writes it: the shortest form that reads back as the same double.
std::string JsonNumber(double d);

}  // namespace cli
