// Automation values convert as automation converts them; a value that cannot be converted throws.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Automation.h"

namespace {

using base::AutomationError;
using base::Variant;

// What the four conversions must give for one value. An empty optional is an expectation too: that
// conversion has to throw AutomationError.
struct Expected {
  std::optional<bool> asBool;
  std::optional<int32_t> asInt;
  std::optional<double> asDouble;
  std::optional<std::string> asString;
};

TEST(Variant, EachKindConvertsAsAutomationDoesOrThrows) {
  // The rows that are easy to get wrong: true is -1 as a number, as VARIANT_TRUE is, and has no
  // text; a double has no text either, and 2.5 becomes the integer 2. 3e9 lies above INT32_MAX
  // (2147483647), so AsInt throws while AsBool and AsDouble still work. The empty value reads as
  // text and as nothing else.
  const struct {
    const char* what;
    Variant value;
    Variant::Type type;
    Expected expected;
  } cases[] = {
      {"empty", Variant(), Variant::Type::Empty, {{}, {}, {}, std::string()}},
      {"true", Variant(true), Variant::Type::Bool, {true, -1, -1.0, {}}},
      {"false", Variant(false), Variant::Type::Bool, {false, 0, 0.0, {}}},
      {"int", Variant(int32_t{-7}), Variant::Type::Int, {true, -7, -7.0, std::string("-7")}},
      {"zero", Variant(int32_t{0}), Variant::Type::Int, {false, 0, 0.0, std::string("0")}},
      {"double", Variant(2.5), Variant::Type::Double, {true, 2, 2.5, {}}},
      {"huge double", Variant(3e9), Variant::Type::Double, {true, {}, 3e9, {}}},
      {"text", Variant("Name 1"), Variant::Type::String, {{}, {}, {}, std::string("Name 1")}},
      {"long text", Variant(std::string(100, 'x')), Variant::Type::String, {{}, {}, {}, std::string(100, 'x')}},
      {"point", Variant::Point(1, 2), Variant::Type::Array, {{}, {}, {}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.value.GetType(), c.type);
    const Variant copy = c.value;  // copies read the same
    // Original and copy go through the same checks, which for the text and array rows shows that
    // the content was copied along.
    for (const Variant* v : {&c.value, &copy}) {
      if (c.expected.asBool) EXPECT_EQ(v->AsBool(), *c.expected.asBool); else EXPECT_THROW(v->AsBool(), AutomationError);
      if (c.expected.asInt) EXPECT_EQ(v->AsInt(), *c.expected.asInt); else EXPECT_THROW(v->AsInt(), AutomationError);
      if (c.expected.asDouble) EXPECT_EQ(v->AsDouble(), *c.expected.asDouble); else EXPECT_THROW(v->AsDouble(), AutomationError);
      if (c.expected.asString) EXPECT_EQ(v->AsString(), *c.expected.asString); else EXPECT_THROW(v->AsString(), AutomationError);
      // None of the rows holds an object, so this must throw whatever the type.
      EXPECT_THROW(v->AsObject(), AutomationError);
      EXPECT_EQ(v->IsArray(), c.type == Variant::Type::Array);
    }
  }
  double x = 0, y = 0;
  Variant::Point(1, 2).AsPoint(x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  // An array is not enough for a point: this one has a single element where two are needed.
  EXPECT_THROW(Variant(std::vector<Variant>{1.0}).AsPoint(x, y), AutomationError);
  // A null object is no object.
  EXPECT_FALSE(Variant(base::ObjectRef()).IsObject());
  // Throwing here spares callers from receiving a null reference that they would have to test.
  EXPECT_THROW(Variant(base::ObjectRef()).AsObject(), AutomationError);
}

}  // namespace
