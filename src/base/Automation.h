// The automation value interface: the editor's objects as values and calls. On Windows an
// AutoObject wraps an IDispatch; in tests and in the CLI it is an object of the simulated editor.
// The core, the COM client and the simulated editor all speak these types.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace base {

using DispId = int32_t;

// A four-character dispatch identifier read as a big-endian number: fourcc("aiAD").
constexpr DispId fourcc(const char (&s)[5]) {
  return static_cast<DispId>((static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
                             (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
                             (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
                             static_cast<uint32_t>(static_cast<unsigned char>(s[3])));
}

class AutoObject;
using ObjectRef = std::shared_ptr<AutoObject>;

// A failing member: the object lacks it, the call failed, or a value had the wrong type.
class AutomationError : public std::runtime_error {
 public:
  AutomationError(const std::string& member, const std::string& what)
      : std::runtime_error(member + ": " + what), member_(member) {}
  const std::string& Member() const { return member_; }

 private:
  std::string member_;
};

class Variant {
 public:
  enum class Type { Empty, Bool, Int, Double, String, Object, Array };

  Variant() = default;
  Variant(bool b) : value_(std::in_place_type<bool>, b) {}
  Variant(int32_t i) : value_(std::in_place_type<int32_t>, i) {}
  Variant(double d) : value_(std::in_place_type<double>, d) {}
  Variant(const char* s) : value_(std::make_shared<const std::string>(s)) {}
  Variant(std::string s) : value_(std::make_shared<const std::string>(std::move(s))) {}
  Variant(ObjectRef o);
  Variant(std::vector<Variant> a);
  static Variant Point(double x, double y) { return Variant(std::vector<Variant>{x, y}); }

  Type GetType() const { return static_cast<Type>(value_.index()); }
  bool IsEmpty() const { return GetType() == Type::Empty; }
  bool IsObject() const { return GetType() == Type::Object && std::get<ObjectRef>(value_) != nullptr; }
  bool IsArray() const { return GetType() == Type::Array; }

  // Conversions as automation makes them; a value that cannot be converted throws.
  bool AsBool() const;
  int32_t AsInt() const;
  double AsDouble() const;
  std::string AsString() const;
  ObjectRef AsObject() const;
  const std::vector<Variant>& AsArray() const;
  // A two-element array [x, y].
  void AsPoint(double& x, double& y) const;

 private:
  using Text = std::shared_ptr<const std::string>;
  using Array = std::shared_ptr<std::vector<Variant>>;
  // A Boolean or an integer as a number.
  int64_t Int() const { return GetType() == Type::Bool ? std::get<bool>(value_) : std::get<int32_t>(value_); }
  double Double() const { return std::get<double>(value_); }

  // One value at a time, in the order of Type (its index is the type); a text is held by a shared
  // reference, so that a value costs 24 bytes: the editor hands over arrays of many of them.
  std::variant<std::monostate, bool, int32_t, double, Text, ObjectRef, Array> value_;
};

enum class InvokeKind { Get, Put, Method };

// A member: by dispatch identifier (byName false) or late-bound by name.
struct Member {
  DispId id = 0;
  std::string name;
  bool byName = false;
  static Member Id(DispId id, std::string label = {}) { return {id, std::move(label), false}; }
  static Member Named(std::string name) { return {0, std::move(name), true}; }
  std::string Label() const;
};

class AutoObject {
 public:
  virtual ~AutoObject() = default;
  // Throws AutomationError when the member fails or the object lacks it.
  virtual Variant Invoke(const Member& member, InvokeKind kind, const std::vector<Variant>& args) = 0;

  Variant Get(const std::string& name) { return Invoke(Member::Named(name), InvokeKind::Get, {}); }
  Variant Get(DispId id) { return Invoke(Member::Id(id), InvokeKind::Get, {}); }
  Variant GetIndexed(DispId id, const Variant& index) { return Invoke(Member::Id(id), InvokeKind::Get, {index}); }
  void Put(const std::string& name, const Variant& v) { Invoke(Member::Named(name), InvokeKind::Put, {v}); }
  void Put(DispId id, const Variant& v) { Invoke(Member::Id(id), InvokeKind::Put, {v}); }
  Variant Call(const std::string& name, const std::vector<Variant>& args = {}) {
    return Invoke(Member::Named(name), InvokeKind::Method, args);
  }
  Variant Call(DispId id, const std::vector<Variant>& args = {}) {
    return Invoke(Member::Id(id), InvokeKind::Method, args);
  }
};

// Where the editor's Application object comes from: COM on Windows, the simulated editor in
// tests and the CLI. Returns null when the object cannot be created.
class ApplicationFactory {
 public:
  virtual ~ApplicationFactory() = default;
  virtual ObjectRef CreateApplication() = 0;
  // A new RGB colour object of the editor's type library; null when it cannot be created.
  virtual ObjectRef CreateRGBColor() { return nullptr; }
};
void SetApplicationFactory(ApplicationFactory* factory);
ApplicationFactory* GetApplicationFactory();
// A new RGB colour object from the factory; throws AutomationError when none can be made.
ObjectRef NewRGBColor();

}  // namespace base
