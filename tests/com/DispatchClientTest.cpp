// The COM client against RaloHostCom.dll: how many calls a read costs, the per-type cache of
// names, values and objects through the server, failures, and the session check.
#include <functional>
#include <stdexcept>
#include <thread>

#include "Automation.h"
#include "ComTestSupport.h"
#include "illustrator/Collection.h"
#include "illustrator/Members.h"
#include "illustrator/Session.h"
#include "platform/win32/com/ComApplicationFactory.h"
#include "platform/win32/com/DispatchObject.h"

namespace {

using namespace illustrator;
using win32::DispatchObject;
using Array = std::vector<Variant>;

// Gives access to what only the COM client's class offers, such as TypeId and IdOfName. An object
// of another implementation records a failure and comes back as a null pointer.
std::shared_ptr<DispatchObject> AsDispatch(const Variant& v) {
  auto d = std::dynamic_pointer_cast<DispatchObject>(v.AsObject());
  EXPECT_TRUE(d) << "not an object of the COM client";
  return d;
}

class ComDispatch : public ComTest {
 protected:
  ObjectRef App() {
    ObjectRef app = factory.CreateApplication();
    // ASSERT macros work only in functions returning void, so a missing application ends the test
    // with an exception, which googletest reports as a failure along with the text of the HRESULT.
    if (!app) throw std::runtime_error("no Application: " + win32::HResultText(factory.LastResult()));
    return app;
  }
  ObjectRef Document() { return App()->Get(dispid::ActiveDocument).AsObject(); }
  // at() throws when the fixture selects fewer than i + 1 items, which ends the test at the cause
  // instead of reading past the end.
  std::shared_ptr<DispatchObject> Selected(size_t i) {
    return AsDispatch(Document()->Get(dispid::Selection).AsArray().at(i));
  }
  // As a member of the fixture it outlives the test body, so the pointer given to
  // SetApplicationFactory stays valid until TearDown clears it.
  win32::ComApplicationFactory factory;
};

// Ties the cost of a collection to the number of points: a path of 100 points may cost six calls
// for each point, while the number of name lookups must not grow with the points or with a second
// collection.
TEST_F(ComDispatch, APathPointCostsAtMostSixCallsAndEachNameIsLookedUpOncePerType) {
  ASSERT_EQ(Host().LoadPolyline(100), 1);
  SetApplicationFactory(&factory);
  CollectFromDocument();
  ASSERT_EQ(ShapeData.count, 1);
  ASSERT_EQ(ShapeData.Shape[0].Sbp[0].BezierCount, 100);
  // For the last point 99 % 7 is 1, so its Y must be exactly one kMmPerPoint.
  EXPECT_DOUBLE_EQ(ShapeData.Shape[0].Sbp[0].Bezier[99].Y, (99 % 7) * kMmPerPoint);

  int perPoint = 0;
  for (const char* m : {"Item", "Anchor", "LeftDirection", "RightDirection", "PointType", "Selected"})
    perPoint += Host().InvokeCount(m);
  // Six names read once for each of the 100 points make 600 calls.
  EXPECT_LE(perPoint, 6 * 100);
  EXPECT_EQ(Host().InvokeCount("PathPoints"), 1);
  // Every call crossed COM once and reached the model once.
  EXPECT_EQ(Host().CallCount("Anchor"), Host().InvokeCount("Anchor"));
  // A maximum of 1 means no name was looked up twice. The two checks after it show that these
  // names really were looked up, which a maximum alone would not.
  EXPECT_EQ(Host().NameLookupsMax(), 1);
  EXPECT_EQ(Host().NameLookups("Anchor"), 1);
  EXPECT_EQ(Host().NameLookups("Item"), 1);

  // A second collection, with a new session and new objects of the same types, asks no name again.
  ShapeData = {};
  // The name cache is left alone here, unlike in ComTest::SetUp; it has to survive the end of a
  // session.
  ResetSession();
  CollectFromDocument();
  ASSERT_EQ(ShapeData.count, 1);
  EXPECT_EQ(Host().NameLookupsMax(), 1);
  // Each collection reads the 100 anchors itself. The values are fetched again and only the
  // identifiers come from the cache.
  EXPECT_EQ(Host().CallCount("Anchor"), 200);
}

// A cache keyed by the name alone would pass the shorter tests but send one type's identifier to
// an object of another. Here both types have a "Name" with different identifiers.
TEST_F(ComDispatch, TheSameNameOnTwoTypesIsLookedUpOnEachAndNeverMixed) {
  Host().LoadFixture("SquareWithHole");
  ObjectRef doc = Document();
  auto layer = AsDispatch(doc->Get(dispid::ActiveLayer));
  auto item = Selected(0);
  // The first round fills the cache and the second is answered from it: four reads, but one lookup
  // for each of the two types.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(layer->Get("Name").AsString(), "Layer 1");
    EXPECT_EQ(item->Get("Name").AsString(), "frame");
  }
  EXPECT_EQ(Host().NameLookups("Name"), 2);
  GUID layerType{}, itemType{};
  ASSERT_TRUE(layer->TypeId(layerType));
  ASSERT_TRUE(item->TypeId(itemType));
  EXPECT_FALSE(IsEqualGUID(layerType, itemType));
  EXPECT_NE(layer->IdOfName("Name"), item->IdOfName("Name"));
  EXPECT_EQ(Host().NameLookups("Name"), 2);  // answered from the cache
}

TEST_F(ComDispatch, AnIdentifierOfOneTypeFailsOnAnotherType) {
  Host().LoadFixture("SquareWithHole");
  auto layer = AsDispatch(Document()->Get(dispid::ActiveLayer));
  auto item = Selected(0);
  const DISPID layerName = layer->IdOfName("Name");
  try {
    // Member::Id sends the number as it is, without a lookup by name; the text is only the label
    // that the error must carry.
    item->Invoke(Member::Id(layerName, "Name"), InvokeKind::Get, {});
    FAIL() << "the layer's identifier worked on a path";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Member(), "Name");
    EXPECT_NE(std::string(e.what()).find("DISP_E_MEMBERNOTFOUND"), std::string::npos) << e.what();
  }
  // The path has no name for this identifier, so the server counts the call under "#" and the
  // number. A count of 1 shows that the refused call did reach the server and was not repeated.
  EXPECT_EQ(Host().InvokeCount(("#" + std::to_string(layerName)).c_str()), 1);
  // Through its own identifier the same name works.
  EXPECT_EQ(item->Get("Name").AsString(), "frame");
}

TEST_F(ComDispatch, WithoutTypeInformationNamesAreLookedUpOnEveryCall) {
  Host().LoadFixture("SquareWithHole");
  // Without type information TypeId fails, and there is no type under which a name could be
  // remembered.
  Host().SetTypeInfo(0);
  ObjectRef doc = Document();
  auto layer = AsDispatch(doc->Get(dispid::ActiveLayer));
  auto item = Selected(0);
  GUID type{};
  EXPECT_FALSE(item->TypeId(type));
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(layer->Get("Name").AsString(), "Layer 1");
    EXPECT_EQ(item->Get("Name").AsString(), "frame");
  }
  // Two rounds on two objects make four reads, each with its own lookup and its own call.
  EXPECT_EQ(Host().NameLookups("Name"), 4);
  EXPECT_EQ(Host().InvokeCount("Name"), 4);
}

TEST_F(ComDispatch, ValuesAndObjectsGoThroughTheServerBothWays) {
  Host().LoadFixture("RedAndBlueGroup");
  ObjectRef group = Selected(0);
  ObjectRef items = group->Get("PageItems").AsObject();
  ObjectRef red = items->Call("Item", {Variant(1)}).AsObject();
  // The collection counts from 1 and is reached in two ways here: item 1 through the named method,
  // item 2 through the default member with an index.
  ObjectRef blue = items->GetIndexed(dispid::Default, Variant(2)).AsObject();

  // The last character lies outside the 16-bit range and travels as a surrogate pair, so the name
  // comes back equal only if both conversions handle pairs.
  const std::string name = "Größe Ω 😀";
  red->Put("Name", name);
  EXPECT_EQ(red->Get("Name").AsString(), name);
  red->Put("Filled", false);
  EXPECT_EQ(Describe(red->Get("Filled")), "bool:0");
  red->Put("StrokeWidth", 2.5);
  EXPECT_EQ(Describe(red->Get("StrokeWidth")), "double:2.5");

  // An object of the server passed back to it: the model gets its own colour again.
  red->Put("FillColor", blue->Get("FillColor"));
  // The 255 belongs to the blue item's colour; reading it from the red one shows that the object
  // itself arrived.
  EXPECT_EQ(red->Get("FillColor").AsObject()->Get("Blue").AsDouble(), 255);

  // Nested arrays of pairs as an argument.
  red->Call("SetEntirePath", {Variant(Array{Variant::Point(1, 2), Variant::Point(3, 4), Variant::Point(5, 6)})});
  ObjectRef points = red->Get("PathPoints").AsObject();
  EXPECT_EQ(points->Get("count").AsInt(), 3);
  // Item 2 is the second pair of the argument, (3, 4).
  EXPECT_EQ(Describe(points->Call("Item", {Variant(2)}).AsObject()->Get("Anchor")), "[double:3,double:4]");

  // Several arguments keep their order (COM takes them last first): top, left, width, height.
  ObjectRef layerPaths = Document()->Get(dispid::ActiveLayer).AsObject()->Get(dispid::PathItems).AsObject();
  // The four values all differ, so a swap would show: top 100 and left 10 come back as the
  // position [10, 100], with width 30 and height 20.
  ObjectRef rect = layerPaths->Call(dispid::Rectangle, {Variant(100.0), Variant(10.0), Variant(30.0), Variant(20.0)}).AsObject();
  EXPECT_EQ(Describe(rect->Get("Position")), "[double:10,double:100]");
  EXPECT_EQ(rect->Get("Width").AsDouble(), 30);
  EXPECT_EQ(rect->Get("Height").AsDouble(), 20);

  // The same COM object comes back as the same IDispatch.
  auto d = std::dynamic_pointer_cast<DispatchObject>(red);
  win32::VariantValue v;
  win32::ToVariant(Variant(red), *v.Ptr(), win32::ClientBridge::Instance());
  EXPECT_EQ(V_VT(&v.Ref()), VT_DISPATCH);
  // Equal pointers show that the client's wrapper is taken off on the way out and not handed over
  // inside a second IDispatch.
  EXPECT_EQ(V_DISPATCH(&v.Ref()), d->Dispatch());
}

TEST_F(ComDispatch, FailuresCarryTheMembersLabelAndTheServersWords) {
  Host().LoadFixture("OnePointPath");
  auto path = Selected(0);
  ObjectRef points = path->Get("PathPoints").AsObject();
  host::Editor local;  // an editor in this process: its objects are not the server's
  ObjectRef foreign = host::MakeApplication(local);
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* member;
    const char* words;
  };
  // Each case gives the label expected from Member() and a part of the message. The call through
  // fourcc("zzzz") passes no name, so its label has to come from the identifier itself.
  const Case cases[] = {
      {"a member the object lacks", [&] { path->Get("Nonexistent"); }, "Nonexistent", "no such member"},
      {"a name the server does not know", [&] { path->Get("no such name"); }, "no such name",
       "DISP_E_UNKNOWNNAME (0x80020006): the object has no member of this name"},
      {"an index out of range", [&] { points->Call("Item", {Variant(9)}); }, "Item", "index out of range"},
      {"an identifier the object lacks", [&] { path->Get(fourcc("zzzz")); }, "zzzz", "no such member"},
      {"an object of another client as argument",
       [&] { path->Put("FillColor", Variant(foreign)); }, "FillColor",
       "not the editor's"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.Member(), c.member) << c.what;
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // A name that was refused is not remembered: it is asked for again.
  EXPECT_THROW(path->Get("no such name"), AutomationError);
  // One lookup comes from the table above and one from the line before; a remembered refusal would
  // have left the count at 1.
  EXPECT_EQ(Host().NameLookups("no such name"), 2);
}

TEST_F(ComDispatch, TheSessionCheckSeesNoDocumentThenTheSelection) {
  SetApplicationFactory(&factory);
  TSessionInfo info;
  CheckSession(info);
  EXPECT_TRUE(info.Connected);
  EXPECT_FALSE(info.HasDocument);
  EXPECT_FALSE(info.HasSelection);

  // With no document the collection shows its one message and reads nothing.
  CollectFromDocument();
  EXPECT_EQ(ShapeData.count, 0);
  // The whole list is compared, so a second message would fail the test too.
  EXPECT_EQ(Platform().Messages, (std::vector<std::string>{"Select objects!"}));

  // The session is not reset in between: the next check has to notice the newly opened document by
  // itself.
  Host().LoadFixture("MixedSelection");
  CheckSession(info);
  EXPECT_TRUE(info.HasDocument);
  EXPECT_TRUE(info.HasSelection);
  EXPECT_EQ(info.SelectionCount, 3);
}

TEST_F(ComDispatch, AnUnregisteredServerIsNotConnectedUntilItIsRegistered) {
  SetApplicationFactory(&factory);
  ASSERT_EQ(Host().Unregister(), S_OK);
  // Registers the server again even when an ASSERT leaves the test early; otherwise the tests that
  // follow would find no class to create.
  struct Reregister {
    ~Reregister() { Host().Register(); }
  } reregister;
  TSessionInfo info;
  EXPECT_FALSE(CheckSession(info).Connected);
  EXPECT_EQ(factory.LastResult(), REGDB_E_CLASSNOTREG) << win32::HResultText(factory.LastResult());
  EXPECT_FALSE(CheckSession(info).Connected);  // asked again, still absent

  // Neither session nor factory is reset after the failed checks, so this part also shows that an
  // absent server is not remembered as absent.
  ASSERT_EQ(Host().Register(), S_OK);
  Host().LoadFixture("CmykFill");
  CheckSession(info);
  EXPECT_TRUE(info.Connected);
  EXPECT_EQ(info.SelectionCount, 1);
}

TEST_F(ComDispatch, AThreadTheHostMadeMultithreadedStillCreatesTheApplication) {
  Host().LoadFixture("CmykFill");
  bool created = false, initialised = false;
  // -1 means that the selection was not read and -2 that reading it threw; otherwise this is the
  // number of selected items.
  int selected = -1;
  HRESULT own = E_FAIL;
  std::thread worker([&] {
    initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    {
      // The inner block releases the factory and the application before CoUninitialize, since COM
      // pointers must not be released after their thread has left COM. The results leave it as
      // plain values.
      win32::ComApplicationFactory mta;
      ObjectRef app = mta.CreateApplication();
      own = mta.LastResult();
      created = app != nullptr;
      try {
        if (app) selected = static_cast<int>(app->Get(dispid::ActiveDocument).AsObject()->Get(dispid::Selection).AsArray().size());
      } catch (const std::exception&) {
        selected = -2;
      }
    }
    if (initialised) CoUninitialize();
  });
  // The main thread belongs to a single-threaded apartment and handles no messages while it waits
  // here, so the worker's calls must complete without its help.
  worker.join();
  ASSERT_TRUE(initialised);
  EXPECT_TRUE(created) << win32::HResultText(own);
  EXPECT_EQ(selected, 1);
}

}  // namespace
