// The collection read through real COM (CoCreateInstance of RaloHostCom.dll) against the same
// collection read from the simulated editor in this process: the results must be identical.
#include <functional>
#include <map>
#include <memory>

#include "Automation.h"
#include "ComTestSupport.h"
#include "Fixtures.h"
#include "illustrator/Members.h"
#include "illustrator/Session.h"
#include "platform/win32/com/ComApplicationFactory.h"

namespace {

using namespace illustrator;
namespace fx = host::fixtures;

struct FixtureCase {
  const char* name;  // as RaloHost_LoadFixture knows it
  std::unique_ptr<host::Document> (*make)();
  int shapes;  // what the collection finds, so two empty results cannot pass as equal
};

// Every shared fixture with the number of shapes it collects.
std::vector<FixtureCase> Fixtures() {
  const std::map<std::string, int> shapes = {{"MixedSelection", 3}, {"DrawingSheet", 2}, {"empty", 0}};
  std::vector<FixtureCase> out;
  for (const auto& f : fx::All()) {
    auto it = shapes.find(f.name);
    out.push_back({f.name, f.make, it == shapes.end() ? 1 : it->second});
  }
  return out;
}

class ComCollection : public ComTest {
 protected:
  // The dump of the collection from the editor in this process, with the same faults.
  std::string Native(const FixtureCase& c, const std::string& fault = {}) {
    host::Editor editor;
    editor.document = c.make();
    if (!fault.empty()) editor.faults.failMembers.insert(fault);
    host::EditorFactory factory(editor);
    return CollectAndDump(factory);
  }
  // The dump of the collection through COM from the server's editor.
  std::string ThroughCom(const FixtureCase& c, const std::string& fault = {}) {
    EXPECT_EQ(Host().LoadFixture(c.name), 1) << c.name;
    Host().SetFault(nullptr);
    if (!fault.empty()) Host().SetFault(fault.c_str());
    win32::ComApplicationFactory factory;
    std::string dump = CollectAndDump(factory);
    EXPECT_EQ(factory.LastResult(), S_OK) << c.name;
    Host().SetFault(nullptr);
    return dump;
  }
};

TEST_F(ComCollection, EverySharedFixtureCollectsTheSameThroughCom) {
  for (const auto& c : Fixtures()) {
    const std::string native = Native(c);
    const std::string com = ThroughCom(c);
    EXPECT_EQ(com, native) << c.name;
    EXPECT_EQ(native.rfind("shapes " + std::to_string(c.shapes) + " ", 0), 0u) << c.name << "\n" << native;
  }
  // The empty selection showed its message on both sides.
  EXPECT_EQ(Platform().Messages, (std::vector<std::string>{"Select objects!", "Select objects!"}));
}

TEST_F(ComCollection, TheFlattenedPolylinesAreThere) {
  // The comparison above is only as good as what the dump holds: the flattening must have run.
  const std::string com = ThroughCom(Fixtures()[0]);
  EXPECT_NE(com.find("outside 1"), std::string::npos) << com;
  EXPECT_NE(com.find("outside 0"), std::string::npos) << com;  // the hole
  EXPECT_EQ(com.find("nodes 0 "), std::string::npos) << com;
}

TEST_F(ComCollection, InjectedFaultsActAsInProcess) {
  const FixtureCase mixed{"MixedSelection", fx::MixedSelection, 3};
  struct Case {
    const char* member;
    const char* expected;  // the start of the dump through COM
  };
  const Case cases[] = {
      {"Anchor", "shapes 0 (0)"},  // a failing point read empties the whole collection
      {"Name", "shapes 3 (3)"},    // a failing name leaves it empty and goes on
      {"Position", "shapes 0 (0)"},  // soft for a shape's box, but the rectangle of a text needs it
      {"FillColor", "shapes 3 (3)"},
      {"PathPoints", "shapes 0 (0)"},
  };
  for (const auto& c : cases) {
    const std::string com = ThroughCom(mixed, c.member);
    EXPECT_EQ(com, Native(mixed, c.member)) << c.member;
    EXPECT_EQ(com.rfind(c.expected, 0), 0u) << c.member << "\n" << com;
  }
  // A failing artboard read is not caught by the collection: it reaches the caller with the
  // member's label, through COM as in process.
  const std::string com = ThroughCom(mixed, "bAl1");
  EXPECT_EQ(com, Native(mixed, "bAl1"));
  EXPECT_NE(com.find("threw bAl1"), std::string::npos) << com;
}

TEST_F(ComCollection, ANamedFailureReachesTheClientWithTheServersMessage) {
  Host().LoadFixture("MixedSelection");
  Host().SetFault("Name");
  win32::ComApplicationFactory factory;
  ObjectRef app = factory.CreateApplication();
  ASSERT_TRUE(app);
  ObjectRef item = app->Get(dispid::ActiveDocument).AsObject()->Get(dispid::Selection).AsArray().at(0).AsObject();
  try {
    item->Get("Name");
    FAIL() << "the injected failure did not arrive";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Member(), "Name");
    EXPECT_STREQ(e.what(), "Name: injected failure");
  }
}

}  // namespace
