/*
 * Converts automation values to the C++ type a caller asks for, labels members for messages and
 * obtains colour objects from the registered factory. Each conversion goes by the type held and
 * sends what it does not accept to Mismatch, which throws AutomationError. The factory pointer is
 * not owned here, so the factory must outlive its use; until one is set, NewRGBColor throws.
 */
#include "base/Automation.h"

#include <cmath>
#include <limits>

namespace base {

namespace {
ApplicationFactory* factory = nullptr;

[[noreturn]] void Mismatch(const char* to) { throw AutomationError("value", std::string("cannot be read as ") + to); }
}  // namespace

void SetApplicationFactory(ApplicationFactory* f) { factory = f; }
ApplicationFactory* GetApplicationFactory() { return factory; }

ObjectRef NewRGBColor() {
  ObjectRef color = factory ? factory->CreateRGBColor() : nullptr;
  if (!color) throw AutomationError("RGBColor", "the colour object cannot be created");
  return color;
}

Variant::Variant(ObjectRef o) : value_(std::move(o)) {}
Variant::Variant(std::vector<Variant> a)
    : value_(std::make_shared<std::vector<Variant>>(std::move(a))) {}

bool Variant::AsBool() const {
  switch (GetType()) {
    case Type::Bool:
    case Type::Int: return Int() != 0;
    case Type::Double: return Double() != 0;
    default: Mismatch("a Boolean");
  }
}

int32_t Variant::AsInt() const {
  switch (GetType()) {
    // True is -1 in automation, not 1; AsDouble does the same.
    case Type::Bool: return Int() ? -1 : 0;
    case Type::Int: return static_cast<int32_t>(Int());
    case Type::Double:
      // Tested before the cast, which is undefined outside int32_t; NaN would pass the comparison
      // alone.
      if (!std::isfinite(Double()) || std::fabs(Double()) > 2147483647.0) Mismatch("an integer");
      // In the default rounding mode ties go to even: 2.5 gives 2, 3.5 gives 4.
      return static_cast<int32_t>(std::nearbyint(Double()));
    default: Mismatch("an integer");
  }
}

double Variant::AsDouble() const {
  switch (GetType()) {
    case Type::Bool: return Int() ? -1.0 : 0.0;
    case Type::Int: return static_cast<double>(Int());
    case Type::Double: return Double();
    default: Mismatch("a number");
  }
}

std::string Variant::AsString() const {
  switch (GetType()) {
    case Type::String: return *std::get<Text>(value_);
    case Type::Int: return std::to_string(Int());
    case Type::Empty: return {};
    default: Mismatch("a text");
  }
}

ObjectRef Variant::AsObject() const {
  // A null reference fails here too.
  if (!IsObject()) Mismatch("an object");
  return std::get<ObjectRef>(value_);
}

const std::vector<Variant>& Variant::AsArray() const {
  if (GetType() != Type::Array) Mismatch("an array");
  return *std::get<Array>(value_);
}

void Variant::AsPoint(double& x, double& y) const {
  const auto& a = AsArray();
  if (a.size() < 2) Mismatch("a point");
  // x is already overwritten if y then fails to convert.
  x = a[0].AsDouble();
  y = a[1].AsDouble();
}

std::string Member::Label() const {
  if (byName || !name.empty()) return name;
  if (id == 0) return "default member";
  std::string s;
  // Undoes fourcc, high byte first: 0x61694144 gives "aiAD".
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
    s += (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

}  // namespace base
