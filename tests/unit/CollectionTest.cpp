/*
 * Runs the collection of a document's selection into the global ShapeData and checks what arrives
 * there. The collection tests hand a headless editor a made-up document, start the collection
 * directly or through the collector window, and compare shapes, sub-paths and nodes in millimetres
 * with values worked out from points. Some flatten afterwards, because they read results that must
 * hold once FlattenShapes has run. The session, the options and ShapeData outlive a test, so the
 * fixture resets them around it. Two further tests need no document: they fill the node containers
 * directly and compare every number by its bits, whichever storage form was chosen.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>
#include <utility>
#include "Automation.h"
#include "Fixtures.h"
#include "TestSupport.h"
#include "illustrator/CollectorForm.h"
#include "illustrator/Flatten.h"
#include "illustrator/Session.h"
#include "peers/headless/User.h"

namespace {

using namespace illustrator;
namespace fx = host::fixtures;
// Fixtures are drawn in points and ShapeData holds millimetres: 72 points become 25.4.
constexpr double k = kMmPerPoint;

// Puts a headless editor behind the application factory, so that the collection talks to it as it
// would to the running application.
class CollectionTest : public HeadlessTest {
 protected:
  // The session keeps its application once created, so it is reset before the new factory goes in;
  // one left from another test would spoil the creation counts. ShapeData is cleared for the same
  // reason.
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetSession();
    SetApplicationFactory(&factory);
    // The second option is the one that the polygon test turns off to read a path without
    // geometry.
    SetCollectOptions(true, true);
    ShapeData = {};
  }
  // The factory is a member of this fixture, so the global pointer to it has to be cleared before
  // the fixture is destroyed.
  void TearDown() override {
    SetApplicationFactory(nullptr);
    ResetSession();
    HeadlessTest::TearDown();
  }
  // Clears neither ShapeData nor the messages: a test that calls it twice relies on the collection
  // replacing the earlier result, while messages add up.
  void Collect(std::unique_ptr<host::Document> doc) {
    editor.document = std::move(doc);
    CollectFromDocument();
  }
  // Declared before the factory, which is built from it; members are initialised in the order of
  // their declaration.
  host::Editor editor;
  host::EditorFactory factory{editor};
};

TEST_F(CollectionTest, TheSessionCheckCreatesTheApplicationOnceAndRetriesAfterAFailure) {
  TSessionInfo info;
  factory.FailCreation = true;
  EXPECT_FALSE(CheckSession(info).Connected);
  factory.FailCreation = false;
  EXPECT_TRUE(CheckSession(info).Connected);
  EXPECT_FALSE(info.HasDocument);
  CheckSession(info);
  // One failed attempt and one that succeeded; the third check reuses the application it already
  // has.
  EXPECT_EQ(factory.Creations, 2);

  editor.document = fx::Selected({});
  CheckSession(info);
  EXPECT_TRUE(info.HasDocument);
  EXPECT_FALSE(info.HasSelection);
  EXPECT_EQ(info.SelectionCount, 0);

  // One square, pointed to 65537 times. The low 16 bits of 65537 are 1, so a narrowed count would
  // show as 1.
  std::vector<host::ItemPtr> many(65537, fx::Square(0, 0, 1));
  editor.document = fx::Selected(many);
  CheckSession(info);
  EXPECT_EQ(info.SelectionCount, 65537u);  // counted in full, not in its low 16 bits
  // 65536 has low 16 bits of zero, so a narrowed count would also report that nothing is selected.
  editor.document->selection.Edit().resize(65536);
  CheckSession(info);
  EXPECT_EQ(info.SelectionCount, 65536u);
  EXPECT_TRUE(info.HasSelection);
}

TEST_F(CollectionTest, NothingSelectedShowsOneMessageAndCollectsNothing) {
  Collect(fx::Selected({}));
  EXPECT_EQ(ShapeData.count, 0);
  EXPECT_EQ(platform->Messages, (std::vector<std::string>{"Select objects!"}));
  // No document at all is answered like an empty selection: one more message, which makes two in
  // total.
  editor.document.reset();
  CollectFromDocument();
  EXPECT_EQ(platform->Messages.size(), 2u);
}

// A closed path ends with a copy of its first node, so four corners give five nodes. Their control
// polygon has 3 x 5 - 2 = 13 points, and (13 - 1) / 3 = 4 segments.
TEST_F(CollectionTest, AClosedSquareGivesFiveNodesThirteenPointsAndFourSegments) {
  Collect(fx::Selected({fx::Square(72, 144, 72, "sq")}));
  ASSERT_EQ(ShapeData.count, 1);
  const TOneShapeData& shape = ShapeData.Shape[0];
  EXPECT_EQ(shape.Name, "sq");
  EXPECT_TRUE(shape.Enabled);
  EXPECT_TRUE(shape.OriginalShape.IsObject());
  // The square starts at 72 points from the left with its top at 144, and is 72 wide. Y grows
  // upwards, so the bottom is 144 - 72 = 72 points, or 25.4 mm, below a top of 50.8 mm.
  EXPECT_DOUBLE_EQ(shape.BoundBox.Left, 25.4);
  EXPECT_DOUBLE_EQ(shape.BoundBox.Top, 50.8);
  EXPECT_DOUBLE_EQ(shape.BoundBox.Bottom, 25.4);
  EXPECT_EQ(shape.Color, 0xFFFFFFu);  // the default white fill
  ASSERT_EQ(shape.SbpCount, 1);
  const TSbpData& s = shape.Sbp[0];
  EXPECT_TRUE(s.Closed);
  EXPECT_TRUE(s.IsCurve);
  EXPECT_EQ(s.BezierCount, 5);
  EXPECT_DOUBLE_EQ(s.Bezier[1].X, 50.8);
  EXPECT_EQ(s.Bezier[4].X, s.Bezier[0].X);
  EXPECT_EQ(s.Bezier[4].Type_, s.Bezier[0].Type_);
  EXPECT_EQ(s.BezierORDEREDCount, 13);
  EXPECT_EQ(s.SegmentCount, 4);
  EXPECT_NEAR(s.Length, 4 * 25.4, 1e-9);
  // Straight segments have both control points at their midpoint.
  EXPECT_DOUBLE_EQ(s.Segment[0].StartingControlPointX, (25.4 + 50.8) / 2);
  // The first side runs along the top edge, so its midpoint has the Y of the top.
  EXPECT_DOUBLE_EQ(s.Segment[0].EndingControlPointY, 50.8);
  EXPECT_DOUBLE_EQ(ShapeData.PageSizeX, 595.28 * k);
  EXPECT_DOUBLE_EQ(ShapeData.PageOriginY, 0);
  EXPECT_EQ(ShapeData.FileName, "/tmp/fixture.ai");
}

// The second point has its left handle one point above its anchor, and the first has its right
// handle on its anchor. One handle off its anchor is enough to make the segment a curve, so the
// starting control point stays at 0 and does not move to the midpoint, 12.7 mm.
TEST_F(CollectionTest, ACurvedHandleKeepsItsControlPoints) {
  auto p = host::Item::Path({host::PathPoint::Corner(0, 0), {72, 0, 72, 1, 72, 0, 1, 0}}, false);
  Collect(fx::Selected({p}));
  const TSegmentData& seg = ShapeData.Shape[0].Sbp[0].Segment[0];
  EXPECT_DOUBLE_EQ(seg.EndingControlPointY, 1 * k);
  EXPECT_DOUBLE_EQ(seg.StartingControlPointX, 0);
}

// The control polygon, the segments and the integer nodes as readers see them, held to the rule
// they follow: the polygon runs anchor, right handle, left handle, anchor...; segment i takes
// polygon points 3i to 3i + 3; integer nodes are the millimetres x 10000, rounded. Checked on
// the collected sub-path and on copies of it moved elsewhere, for a closed curve, an open path
// and a path read without geometry.
TEST_F(CollectionTest, ThePolygonSegmentsAndIntegerNodesFollowTheNodes) {
  using host::PathPoint;
  // Each point lists its anchor, left handle, right handle, type and selection. The handles differ
  // from each other, so swapping left and right would change the polygon.
  const std::vector<PathPoint> curve = {{0, 0, -3, 1, 5, 2, 1, 1}, PathPoint::Corner(72, 0), {72, 72, 70, 60, 74, 80, 1, 0}};
  struct Case {
    const char* what;
    host::ItemPtr item;
    bool geometry;
  };
  const Case cases[] = {{"closed curve", host::Item::Path(curve, true), true},
                        {"open curve", host::Item::Path(curve, false), true},
                        {"no geometry", host::Item::Path(curve, true), false}};
  for (const Case& c : cases) {
    // Has to come before Collect, since the option decides what the collection reads.
    SetCollectOptions(true, c.geometry);
    Collect(fx::Selected({c.item}));
    // Flattened before the comparison, so the rule is also held after flattening has worked on the
    // sub-path.
    FlattenShapes(5, 0.001);
    ASSERT_EQ(ShapeData.count, 1) << c.what;
    const TSbpData collected = ShapeData.Shape[0].Sbp[0];
    std::vector<TSbpData> moved;
    // The polygon, the segments and the integer nodes are read through the sub-path, so one still
    // tied to the address it was collected at would read wrongly here once the vector has grown.
    moved.push_back(ShapeData.Shape[0].Sbp[0]);
    moved.resize(50);  // moves the first one
    // as_const gives the three pointers one type, const TSbpData*, without which the braced list
    // would not compile.
    for (const TSbpData* s : {&std::as_const(ShapeData.Shape[0].Sbp[0]), &collected, &std::as_const(moved[0])}) {
      std::vector<std::pair<double, double>> polygon;
      // Builds the expected polygon from the nodes alone. The first node has no left handle in it
      // and the last no right one, so n nodes give 3n - 2 points: the closed curve's four nodes,
      // closing copy included, give 10.
      for (size_t l = 0; l < s->Bezier.size(); ++l) {
        const TBezierNodeData& n = s->Bezier[l];
        if (l > 0) polygon.push_back({n.plx, n.ply});
        polygon.push_back({n.X, n.Y});
        if (l + 1 < s->Bezier.size()) polygon.push_back({n.prx, n.pry});
      }
      ASSERT_EQ(s->BezierORDERED.size(), polygon.size()) << c.what;
      EXPECT_EQ(s->BezierORDEREDCount, static_cast<int32_t>(polygon.size())) << c.what;
      size_t i = 0;
      for (const TBezierNodeData& p : s->BezierORDERED) {
        EXPECT_EQ(std::pair(p.X, p.Y), polygon[i]) << c.what << ", point " << i;
        // A polygon point is a bare position; the handle, type and selection fields it shares with
        // a node stay zero.
        EXPECT_EQ(std::tuple(p.plx, p.ply, p.prx, p.pry, p.Type_, p.Selected), std::tuple(0., 0., 0., 0., 0, 0)) << c.what;
        EXPECT_EQ(s->BezierORDERED[i].X, p.X);
        ++i;
      }
      // The size is unsigned, so an empty polygon has to be caught before 1 is taken from it. Ten
      // points give three segments.
      const size_t segments = polygon.empty() ? 0 : (polygon.size() - 1) / 3;
      ASSERT_EQ(s->Segment.size(), segments) << c.what;
      EXPECT_EQ(s->SegmentCount, static_cast<int32_t>(segments)) << c.what;
      for (size_t g = 0; g < segments; ++g) {
        // These are copies, so the midpoint rule below can change them without touching the
        // polygon, whose point 3g + 3 also starts the next segment.
        auto [sx, sy] = polygon[3 * g];
        auto [c1x, c1y] = polygon[3 * g + 1];
        auto [c2x, c2y] = polygon[3 * g + 2];
        auto [ex, ey] = polygon[3 * g + 3];
        // A segment is straight only when both inner points lie exactly on their ends; both then
        // move to the middle. From 25.4 to 50.8 that is 38.1.
        if (c1x == sx && c1y == sy && c2x == ex && c2y == ey) c1x = c2x = (sx + ex) / 2, c1y = c2y = (sy + ey) / 2;
        const TSegmentData seg = s->Segment[g];
        EXPECT_EQ(std::vector<double>({seg.StartNodePositionX, seg.StartNodePositionY, seg.EndNodePositionX,
                                       seg.EndNodePositionY, seg.StartingControlPointX, seg.StartingControlPointY,
                                       seg.EndingControlPointX, seg.EndingControlPointY}),
                  std::vector<double>({sx, sy, ex, ey, c1x, c1y, c2x, c2y}))
            << c.what << ", segment " << g;
        EXPECT_EQ(seg.Type_, 0);
      }
      ASSERT_EQ(s->BezierINT.size(), s->Bezier.size()) << c.what;
      EXPECT_EQ(s->BezierINTCount, static_cast<int32_t>(s->Bezier.size())) << c.what;
      i = 0;
      for (const TBezierINTNodeData& n : s->BezierINT) {
        const TBezierNodeData& b = s->Bezier[i++];
        // lround rounds halves away from zero: 25.4 mm becomes 254000.
        auto units = [](double mm) { return static_cast<int32_t>(std::lround(mm * 10000)); };
        EXPECT_EQ(std::vector<int32_t>({n.X, n.Y, n.plx, n.ply, n.prx, n.pry, n.Type_}),
                  std::vector<int32_t>({units(b.X), units(b.Y), units(b.plx), units(b.ply), units(b.prx),
                                        units(b.pry), b.Type_}))
            << c.what << ", node " << i - 1;
      }
    }
    if (c.geometry) {
      // Three anchors make three segments when closed and two when open, as !closed then counts as
      // 1.
      EXPECT_EQ(collected.SegmentCount, 3 - !c.item->closed) << c.what;
    }
  }
}

// Nodes read back as the same bits they were stored with, in whichever form they are kept: filled
// whole, packed, grown one at a time into the other form, with a closing copy of the first node
// kept once or grown past. A node is packed only when its handles are its anchor's very bits (-0
// is no 0) and its codes are everyone's; a last node is the first's copy only when all its bits are.
TEST(BezierNodes, NodesReadBackAsTheirBitsInEitherForm) {
  // Values that == cannot judge: a not-a-number never equals itself, and -0 equals 0 although
  // their bits differ.
  const double nan = std::nan("7"), negZero = -0.0;
  // A node with both handles on its anchor, the kind that can be packed as long as its codes match
  // those of its neighbours.
  auto corner = [](double x, double y, int32_t type = 2, int32_t sel = 0) {
    return TBezierNodeData{x, y, x, y, x, y, type, sel};
  };
  // Its handles lie off its anchor, so a list that holds it has to be kept whole.
  const TBezierNodeData curve{3, 4, 1, 2, 5, 6, 1, 0};
  struct Case {
    const char* what;
    std::vector<TBezierNodeData> nodes;
    // The two answers are independent: a closed curve is kept whole yet stores its closing node
    // once, and an open polyline is packed without a closing copy.
    bool compact, lastIsFirst;
  };
  // The near misses matter most. A closing node at -0 equals the first by ==, but it must be
  // stored on its own; its handles are -0 too, so the list still packs. A handle at -0 on an
  // anchor at 0 prevents packing. Shared codes may be any value, even -1 and INT32_MIN; one
  // differing code is enough to keep the list whole.
  const Case cases[] = {
      {"empty", {}, false, false},
      {"a rectangle", {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1), corner(0, 0)}, true, true},
      {"an open polyline", {corner(0, 0), corner(1, 0), corner(1, 1)}, true, false},
      {"two equal nodes", {corner(5, 5), corner(5, 5)}, true, true},
      {"a closing node selected", {corner(0, 0), corner(1, 0), corner(0, 0, 2, 1)}, false, false},
      {"a closing node at -0", {corner(0, 0), corner(1, 0), corner(negZero, 0)}, true, false},
      {"corners with a not-a-number", {corner(nan, 1), corner(2, nan)}, true, false},
      {"one node selected", {corner(0, 0), corner(1, 0, 2, 4), corner(1, 1)}, false, false},
      {"one other point type", {corner(0, 0), corner(1, 0, 1, 0)}, false, false},
      {"a handle at -0 on an anchor at 0", {corner(0, 0), {0, 5, negZero, 5, 0, 5, 2, 0}}, false, false},
      {"a curve in the middle", {corner(0, 0), curve, corner(9, 9)}, false, false},
      {"a closed curve", {curve, corner(9, 9), curve}, false, true},
      {"negative codes", {corner(1, 2, -1, INT32_MIN), corner(3, 4, -1, INT32_MIN)}, true, false},
  };
  // Turns each double into its bit pattern, so equal tuples mean identical nodes, not-a-numbers
  // and signed zeros included.
  auto bits = [](const TBezierNodeData& n) {
    auto b = [](double v) { return std::bit_cast<uint64_t>(v); };
    return std::tuple(b(n.X), b(n.Y), b(n.plx), b(n.ply), b(n.prx), b(n.pry), n.Type_, n.Selected);
  };
  // Reads the list both by iterating and by index, as each has to rebuild packed nodes and the
  // closing copy. A wrong size leaves only this lambda, before nodes[i] could run past the end.
  auto expectNodes = [&](const TBezierNodes& b, const std::vector<TBezierNodeData>& nodes, const std::string& what) {
    ASSERT_EQ(b.size(), nodes.size()) << what;
    EXPECT_EQ(b.empty(), nodes.empty()) << what;
    size_t i = 0;
    for (const TBezierNodeData& n : b) {
      EXPECT_EQ(bits(n), bits(nodes[i])) << what << ", node " << i;
      EXPECT_EQ(bits(b[i]), bits(n));
      ++i;
    }
  };
  for (const Case& c : cases) {
    TBezierNodes assigned, grown, set;
    // Given the full range at once, so the form can be chosen with all nodes known.
    assigned.assign(c.nodes.data(), c.nodes.data() + c.nodes.size());
    // Here the form has to be settled node by node. Only the values are checked for this list, not
    // which form it ended in.
    for (const auto& n : c.nodes) grown.push_back(n);
    // The third way to fill: size the list whole, set each node by index, and only then let Pack
    // look for the smaller form.
    set.AssignWhole(c.nodes.size());
    for (size_t i = 0; i < c.nodes.size(); ++i) set.Set(i, c.nodes[i]);
    set.Pack();
    const TBezierNodes copied = set;
    // All filled lists and the copy must agree on the form as well as on the values.
    for (const TBezierNodes* b : {&std::as_const(assigned), &std::as_const(set), &copied}) {
      EXPECT_EQ(b->Compact(), c.compact) << c.what;
      EXPECT_EQ(b->LastIsFirst(), c.lastIsFirst) << c.what;
      expectNodes(*b, c.nodes, c.what);
    }
    expectNodes(grown, c.nodes, std::string(c.what) + ", grown");
    // A node after them: the closing copy becomes a node like the others.
    std::vector<TBezierNodeData> more = c.nodes;
    // The corner can often join a packed list as it is; the curve cannot, so the second push makes
    // a packed list turn whole with its earlier nodes intact.
    for (const TBezierNodeData& n : {corner(7, 8), curve}) {
      more.push_back(n);
      assigned.push_back(n);
      set.push_back(n);
      expectNodes(assigned, more, std::string(c.what) + ", one more");
      expectNodes(set, more, std::string(c.what) + ", one more");
    }
  }
  // Grown one node at a time past many sizes of its storage, turning whole half-way; its copies
  // and what it is moved into read the same.
  std::vector<TBezierNodeData> many;
  TBezierNodes grown;
  for (int i = 0; i < 300; ++i) {
    // Node 150 is the curve, so 150 packed nodes have to be converted when it arrives, and corners
    // follow it in the whole form.
    many.push_back(i == 150 ? curve : corner(i, -i));
    grown.push_back(many.back());
    // Reading everything back at every size would be quadratic; steps of 37 still land on both
    // sides of the change, at 148 and 185.
    if (i % 37 == 0) expectNodes(grown, many, "grown to " + std::to_string(i + 1));
  }
  TBezierNodes copy(grown), assignedCopy;
  assignedCopy = copy;
  TBezierNodes moved(std::move(copy));
  for (const TBezierNodes* b : {&std::as_const(grown), &std::as_const(assignedCopy), &std::as_const(moved)})
    expectNodes(*b, many, "grown, copied, moved");
  // Reading a moved-from list is deliberate: this type has to leave it empty.
  EXPECT_TRUE(copy.empty());
  grown.clear();
  EXPECT_EQ(grown.size(), 0u);
}

// A single point has no segment, so a second node is added 0.01 mm away in X and Y, which gives
// one.
TEST_F(CollectionTest, AOnePointPathIsWidenedToTwoNodes) {
  Collect(fx::OnePointPath());
  const TSbpData& s = ShapeData.Shape[0].Sbp[0];
  ASSERT_EQ(s.BezierCount, 2);
  EXPECT_DOUBLE_EQ(s.Bezier[1].X, s.Bezier[0].X + 0.01);
  EXPECT_DOUBLE_EQ(s.Bezier[1].Y, s.Bezier[0].Y + 0.01);
  EXPECT_EQ(s.SegmentCount, 1);
}

// An item that is not a path is counted in NotCurves and stands in as a closed rectangle of five
// nodes. It starts at the bottom left, so node 2 is the opposite corner, and its length stays 0.
TEST_F(CollectionTest, OtherItemsBecomeTheirBoundsRectangle) {
  Collect(fx::OtherItem());
  EXPECT_EQ(ShapeData.NotCurves, 1);
  const TSbpData& s = ShapeData.Shape[0].Sbp[0];
  EXPECT_FALSE(s.IsCurve);
  EXPECT_TRUE(s.IsOutside);
  EXPECT_EQ(s.Length, 0);
  ASSERT_EQ(s.BezierCount, 5);
  EXPECT_DOUBLE_EQ(s.Bezier[0].X, 25.4);
  EXPECT_DOUBLE_EQ(s.Bezier[0].Y, 25.4);  // bottom: 144 - 72 points
  EXPECT_DOUBLE_EQ(s.Bezier[2].X, 76.2);
  EXPECT_DOUBLE_EQ(s.Bezier[2].Y, 50.8);
}

TEST_F(CollectionTest, GroupsKeepTheLastColourAndCountOtherItemsInside) {
  Collect(fx::RedAndBlueGroup());
  ASSERT_EQ(ShapeData.count, 1);
  EXPECT_EQ(ShapeData.Shape[0].SbpCount, 2);
  // Blue, the later of the two: red sits in the lowest byte and blue in the highest.
  EXPECT_EQ(ShapeData.Shape[0].Color, 0xFF0000u);

  // The count starts afresh with each collection, and an item inside a group is counted like one
  // at the top.
  Collect(fx::Selected({host::Item::Container(host::kGroup, {host::Item::Other(host::kGraph, 0, 10, 5, 5)})}));
  EXPECT_EQ(ShapeData.Shape[0].SbpCount, 1);
  EXPECT_EQ(ShapeData.NotCurves, 1);
}

TEST_F(CollectionTest, ColourSources) {
  struct Case {
    const char* what;
    std::function<void(host::Item&)> paint;
    TColor color;
  };
  // Colours are red + 256 x green + 65536 x blue, so RGB 1, 2, 3 gives 0x030201. The sum is cut
  // once, at the end: 0.5 + 128 = 128.5 becomes 128, where cutting each part first would give 0.
  // Without the cap, a red of 300 would spill into green. A grey fill is passed over for the
  // stroke, as a missing fill is.
  const Case cases[] = {
      {"CMYK cyan", [](host::Item& i) { i.fill = host::Color::Cmyk(100, 0, 0, 0); }, 0xFFFF00},
      {"RGB fill", [](host::Item& i) { i.fill = host::Color::Rgb(1, 2, 3); }, 0x030201},
      {"the floating sum is truncated", [](host::Item& i) { i.fill = host::Color::Rgb(0.5, 0.5, 0); }, 128},
      {"capped at 255", [](host::Item& i) { i.fill = host::Color::Rgb(300, 0, 0); }, 255},
      {"grey fill falls to the stroke", [](host::Item& i) { i.fill = host::Color::Gray(50); i.stroke = host::Color::Rgb(0, 255, 0); }, 0x00FF00},
      {"no fill: the stroke", [](host::Item& i) { i.filled = false; i.stroke = host::Color::Rgb(9, 0, 0); }, 9},
      {"neither: black", [](host::Item& i) { i.filled = false; i.stroked = false; }, 0},
  };
  for (const auto& c : cases) {
    auto p = fx::Square(0, 10, 10);
    c.paint(*p);
    Collect(fx::Selected({p}));
    EXPECT_EQ(ShapeData.Shape[0].Color, c.color) << c.what;
  }
}

TEST_F(CollectionTest, FailuresEmptyTheCollectionOrFailSoftly) {
  // The anchors are the geometry itself, so failing to read one drops the whole collection,
  // including shapes that could be read.
  editor.faults.failMembers = {"Anchor"};
  Collect(fx::MixedSelection());
  EXPECT_EQ(ShapeData.count, 0);
  EXPECT_TRUE(ShapeData.Shape.empty());
  // Silent for the user, one line in the log.
  const std::string log = ReadFile("log.txt");
  EXPECT_NE(log.find("  Automation failure, the collection is empty: Anchor"), std::string::npos) << log;
  // Counted before the later failures in this test, which could add lines of their own.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);

  // Assigning replaces the list, so anchors work again. A name that cannot be read costs only the
  // name; all three shapes stay.
  editor.faults.failMembers = {"Name"};
  Collect(fx::MixedSelection());
  EXPECT_EQ(ShapeData.count, 3);
  EXPECT_EQ(ShapeData.Shape[0].Name, "");

  // The shape is kept without its bounds, which read as zero although the square is 10 points
  // wide.
  editor.faults.failMembers = {"Position"};
  Collect(fx::Selected({fx::Square(0, 10, 10)}));
  EXPECT_EQ(ShapeData.count, 1);
  EXPECT_EQ(ShapeData.Shape[0].BoundBox.Right, 0);  // the zero box

  // A failure while the collector window runs the collection also leaves it empty. The check on
  // messages covers the whole test: none of the failures above showed one.
  editor.faults.failMembers = {"bAl1"};
  editor.document = fx::MixedSelection();
  RunCollector(1);
  EXPECT_EQ(ShapeData.count, 0);
  EXPECT_TRUE(platform->Messages.empty());
}

TEST_F(CollectionTest, APathPointCostsAtMostSixCalls) {
  std::vector<host::PathPoint> pts;
  for (int i = 0; i < 100; ++i) pts.push_back(host::PathPoint::Corner(i, i % 7));
  Collect(fx::Selected({host::Item::Path(pts, false)}));
  ASSERT_EQ(ShapeData.Shape[0].Sbp[0].BezierCount, 100);
  int perPoint = 0;
  // Calls are counted by member name. Six for each point allows fetching the point and reading
  // five properties once each; a second read of one of them would break the limit.
  for (const char* m : {"Item", "Anchor", "LeftDirection", "RightDirection", "PointType", "Selected"})
    perPoint += editor.faults.calls[m];
  EXPECT_LE(perPoint, 6 * 100);
  // The list of points is fetched once for the path, not again for each point.
  EXPECT_EQ(editor.faults.calls["PathPoints"], 1);
}

TEST_F(CollectionTest, GroupsNestedVeryDeeplyAreReadWithoutExhaustingTheStack) {
  host::ItemPtr item = fx::Square(0, 10, 10, "leaf");
  // Each round wraps the previous item in one more group. A walk that called itself for each level
  // would need 100000 nested calls.
  for (int i = 0; i < 100000; ++i) item = host::Item::Container(host::kGroup, {item});
  Collect(fx::Selected({item}));
  ASSERT_EQ(ShapeData.count, 1);
  EXPECT_EQ(ShapeData.Shape[0].SbpCount, 1);
}

TEST_F(CollectionTest, TheCollectorWindowRunsTheCollectionAndClosesItself) {
  editor.document = fx::SquareWithHole();
  int64_t before = platform->NowMs();
  RunCollector(1);
  // Measured on the platform's own clock, which has to move on by at least 10 ms while the window
  // runs.
  EXPECT_GE(platform->NowMs() - before, 10);
  ASSERT_EQ(ShapeData.count, 1);
  EXPECT_EQ(ShapeData.Shape[0].SbpCount, 2);
  FlattenShapes(5, 0.001);
  EXPECT_TRUE(ShapeData.Shape[0].Sbp[0].IsOutside);
  EXPECT_FALSE(ShapeData.Shape[0].Sbp[1].IsOutside);
  // The hole's outline counts towards the shape's length: 400 + 80 points are about 169.33 mm.
  EXPECT_NEAR(ShapeData.Shape[0].Length, (400 + 80) * k, 1e-9);
}

}  // namespace

namespace {

// Reads the list through its iterator, which has to give full vertices in either form. Positions
// are compared as bits, so a not-a-number matches itself and -0 differs from 0.
std::vector<std::tuple<uint64_t, uint64_t, bool, int32_t>> VertexBits(const TNodeList& list) {
  std::vector<std::tuple<uint64_t, uint64_t, bool, int32_t>> out;
  for (const TNodeData& n : list)
    out.emplace_back(std::bit_cast<uint64_t>(n.X), std::bit_cast<uint64_t>(n.Y), n.Key, n.ParentIndex);
  return out;
}

// The same view of the plain vector that serves as the expected side.
std::vector<std::tuple<uint64_t, uint64_t, bool, int32_t>> VertexBits(const std::vector<TNodeData>& nodes) {
  std::vector<std::tuple<uint64_t, uint64_t, bool, int32_t>> out;
  for (const TNodeData& n : nodes)
    out.emplace_back(std::bit_cast<uint64_t>(n.X), std::bit_cast<uint64_t>(n.Y), n.Key, n.ParentIndex);
  return out;
}

}  // namespace

// The flattened vertices read back as their bits whether kept whole or two numbers a vertex: a
// polyline of anchors in order is packed, a closing vertex that is the first's very bits is read
// from it, and a change through Set or pop_back touches that vertex alone.
TEST(NodeList, VerticesReadBackAsTheirBitsInEitherForm) {
  const double nan = std::nan("7");
  const struct {
    const char* what;
    std::vector<TNodeData> nodes;
    // Packing keeps only X and Y, so Key must be true and ParentIndex must equal the vertex's
    // position for them to be restored. A subdivision vertex with false and -1, or indices 1 and 0
    // in place of 0 and 1, forces the whole form.
    bool compact;
  } cases[] = {
      {"empty", {}, false},
      {"a closed square", {{0, 0, true, 0}, {1, 0, true, 1}, {1, 1, true, 2}, {0, 1, true, 3}, {0, 0, true, 4}}, true},
      {"an open line", {{0, 0, true, 0}, {5, 2, true, 1}}, true},
      {"one vertex", {{nan, -0.0, true, 0}}, true},
      {"a last vertex that is the first but for the sign of a zero", {{0, 0, true, 0}, {1, 1, true, 1}, {-0.0, 0, true, 2}}, true},
      {"a curve's subdivision", {{0, 0, true, 0}, {0.5, 0.2, false, -1}, {1, 0, true, 1}}, false},
      {"anchors out of order", {{0, 0, true, 1}, {1, 0, true, 0}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TNodeList list;
    // Assigning the vector is what chooses the form.
    list = c.nodes;
    EXPECT_EQ(list.Compact(), c.compact);
    EXPECT_EQ(list.size(), c.nodes.size());
    EXPECT_EQ(VertexBits(list), VertexBits(c.nodes));
    const TNodeList copy = list;
    EXPECT_EQ(VertexBits(copy), VertexBits(c.nodes));
    // The changes below need a vertex 1, and one left after the last is removed.
    if (c.nodes.size() < 2) continue;
    // A change to one vertex, the others kept.
    std::vector<TNodeData> changed = c.nodes;
    changed[1].Y += 0.25;
    // Changed on a copy, so that the check further down can tell whether the two share storage.
    TNodeList set = list;
    set.Set(1, changed[1]);
    EXPECT_EQ(VertexBits(set), VertexBits(changed));
    EXPECT_EQ(VertexBits(list), VertexBits(c.nodes)) << "the copy it was made from changed";
    std::vector<TNodeData> shorter(c.nodes.begin(), c.nodes.end() - 1);
    TNodeList popped = list;
    // In the closed square the last vertex is read from the first; removing it must leave the
    // first in place.
    popped.pop_back();
    EXPECT_EQ(VertexBits(popped), VertexBits(shorter));
  }
}
