// A loaded SVG written back: only what the editor changed changes; everything else (gradients,
// dashes, markers, clips, filters, text, images, <use>, metadata, comments) comes out as read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "Automation.h"
#include "BrowserRender.h"
#include "Document.h"
#include "DocumentWalk.h"
#include "Dump.h"
#include "base/Members.h"
#include "Session.h"
#include "SvgGzip.h"
#include "SvgImport.h"

#ifndef RALO_FIXTURES
#error "RALO_FIXTURES must name the tests/fixtures folder"
#endif
#ifndef RALO_RENDERS
#error "RALO_RENDERS must name the folder for browser renders"
#endif

namespace {

using host::Bounds;
using host::Document;
using host::Item;
using host::ItemPtr;
using host::svg::LoadSvg;
using host::svg::SaveSvg;
using base::ObjectRef;
using base::Variant;
namespace fs = std::filesystem;
namespace dispid = base::dispid;

std::string FixturePath(const std::string& name) { return std::string(RALO_FIXTURES) + "/svg/" + name; }

// The SVG fixtures the editor loads (those of subfolders too), by name under the folder.
std::vector<std::string> LoadableFixtures() {
  std::vector<std::string> names;
  const fs::path top = std::string(RALO_FIXTURES) + "/svg";
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    // A file that does not load is left out without a failure, so tests that loop over this list
    // also check a minimum count; otherwise they could pass by testing nothing.
    std::string error;
    if (e.path().extension() == ".svg" && LoadSvg(e.path().string(), error))
      names.push_back(e.path().lexically_relative(top).string());
  }
  // The directory iterator promises no order. Sorting makes the runs, and the order of their
  // failures, the same on every machine.
  std::sort(names.begin(), names.end());
  return names;
}

// Opened as binary and read through the stream buffer, so CRs, byte order marks and zero bytes
// come through as they are. A file that cannot be opened gives an empty string.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

pugi::xml_document ParseXml(const std::string& path) {
  pugi::xml_document d;
  // By default pugixml drops comments, the declaration, the doctype and text made of white space
  // alone. These flags keep them as nodes, so a lost comment or a lost indentation shows in the
  // comparison. Line ends are still normalised here, which is why CRs are checked on the bytes
  // instead.
  const auto r = d.load_file(path.c_str(), pugi::parse_full | pugi::parse_ws_pcdata);
  EXPECT_TRUE(r) << path << ": " << r.description();
  return d;
}

// The node is printed raw, without added indentation, and cut to 300 characters, so that a failure
// on a large group stays readable.
std::string Describe(const pugi::xml_node& n) {
  std::ostringstream s;
  n.print(s, "", pugi::format_raw);
  return s.str().substr(0, 300);
}

// The element pairs of two documents whose attributes differ; "" in shape when both have the
// same nodes (types, names, text, comments) in the same places, else what differs first. Text
// outside the root is not part of the document and is passed over.
struct XmlComparison {
  std::shared_ptr<pugi::xml_document> source, written;  // what the nodes below belong to
  std::string shape;
  std::vector<std::pair<pugi::xml_node, pugi::xml_node>> changed;
};

// Walks both trees in step. Differing attributes are collected and the walk goes on; a difference
// in nodes ends it, since beyond that point the places no longer correspond. When shape is not
// empty, changed therefore covers just what was visited before. The documents are moved into the
// result first, because the node handles in changed point into them.
XmlComparison CompareXml(std::shared_ptr<pugi::xml_document> source, std::shared_ptr<pugi::xml_document> written) {
  XmlComparison out;
  out.source = std::move(source);
  out.written = std::move(written);
  const pugi::xml_document &a = *out.source, &b = *out.written;
  auto topLevel = [](const pugi::xml_document& d) {
    std::vector<pugi::xml_node> v;
    for (pugi::xml_node n = d.first_child(); n; n = n.next_sibling())
      if (n.type() != pugi::node_pcdata) v.push_back(n);
    return v;
  };
  const auto ta = topLevel(a), tb = topLevel(b);
  if (ta.size() != tb.size()) {
    out.shape = "the documents have " + std::to_string(ta.size()) + " and " + std::to_string(tb.size()) + " top nodes";
    return out;
  }
  // A stack of its own instead of recursion, so the nesting of a file does not use up the call
  // stack. Pairs are pushed last to first and popped from the back, so nodes are visited in
  // document order and shape names the first difference. For children 0, 1, 2 the pushes are 2, 1,
  // 0, and 0 is handled with its subtree before 1.
  std::vector<std::pair<pugi::xml_node, pugi::xml_node>> todo;
  for (size_t i = ta.size(); i-- > 0;) todo.push_back({ta[i], tb[i]});
  while (!todo.empty() && out.shape.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    if (x.type() != y.type() || std::string(x.name()) != y.name() || std::string(x.value()) != y.value()) {
      out.shape = "node " + Describe(x) + " became " + Describe(y);
      break;
    }
    bool same = true;
    pugi::xml_attribute p = x.first_attribute(), q = y.first_attribute();
    // Attributes are compared pairwise in their written order, so the same attributes in another
    // order count as a change.
    for (; p && q; p = p.next_attribute(), q = q.next_attribute())
      if (std::string(p.name()) != q.name() || std::string(p.value()) != q.value()) same = false;
    // The loop ends with the shorter list, so a p or q left over means that one element has more
    // attributes than the other.
    if (p || q || !same) out.changed.push_back({x, y});
    std::vector<pugi::xml_node> cx, cy;
    for (pugi::xml_node c = x.first_child(); c; c = c.next_sibling()) cx.push_back(c);
    for (pugi::xml_node c = y.first_child(); c; c = c.next_sibling()) cy.push_back(c);
    // The counts must agree before the children are paired by index. An added or removed node is
    // reported here through its parent, with both counts.
    if (cx.size() != cy.size()) {
      out.shape = "the children of " + Describe(x) + " are " + std::to_string(cx.size()) + " and " +
                  std::to_string(cy.size());
      break;
    }
    for (size_t i = cx.size(); i-- > 0;) todo.push_back({cx[i], cy[i]});
  }
  return out;
}

XmlComparison CompareXml(const std::string& sourcePath, const std::string& writtenPath) {
  return CompareXml(std::make_shared<pugi::xml_document>(ParseXml(sourcePath)),
                    std::make_shared<pugi::xml_document>(ParseXml(writtenPath)));
}

// Named hands out a pointer to const, while the document here is not const, so the const can be
// taken off to let a test edit the item.
Item& Find(Document& d, const std::string& name) {
  const Item* it = Named(d, name);
  EXPECT_TRUE(it) << name;
  return const_cast<Item&>(*it);
}

// An item without an extent fails the test, and the caller goes on with zero bounds. Tests that
// expect such items call host::ItemBounds themselves.
Bounds BoundsOf(const Item& it) {
  Bounds b{};
  EXPECT_TRUE(host::ItemBounds(it, b)) << it.name;
  return b;
}

// The tolerance is a millionth of a point: wide enough for numbers that went through text and a
// transform, far too narrow for an edge in the wrong place.
void ExpectBounds(const Bounds& got, const Bounds& want, const std::string& what) {
  EXPECT_NEAR(got.left, want.left, 1e-6) << what;
  EXPECT_NEAR(got.top, want.top, 1e-6) << what;
  EXPECT_NEAR(got.right, want.right, 1e-6) << what;
  EXPECT_NEAR(got.bottom, want.bottom, 1e-6) << what;
}

// Bounds are in points with y growing upwards, so top is the larger number and a positive dy
// raises the box. In the SVG text the same move has a negative y.
Bounds Moved(Bounds b, double dx, double dy) { return {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy}; }

class SvgSource : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time in folders of their
    // own. What a killed run may have left under the same name is cleared before the folder is
    // made.
    dir = fs::temp_directory_path() / ("ralo-svgsource-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A failed load is recorded here but does not end the test, and null is returned. Callers that
  // go on to use the document assert on it.
  std::unique_ptr<Document> Load(const std::string& path) {
    std::string error;
    auto doc = LoadSvg(path, error);
    EXPECT_TRUE(doc) << error;
    return doc;
  }
  // Returns the path of the written file, so that it can be loaded or compared at once. The
  // document is taken as const: a save is no edit, and the same document can be saved again after
  // further changes.
  std::string Save(const Document& doc, const std::string& name) {
    const std::string out = (dir / name).string();
    std::string error;
    EXPECT_TRUE(SaveSvg(doc, out, error)) << error;
    return out;
  }
  // The document driven through automation, as the tools drive it.
  ObjectRef ActiveDocument(host::Editor& editor) {
    return host::MakeApplication(editor)->Get(dispid::ActiveDocument).AsObject();
  }
  // The selection is read afresh at every call, so i counts in the selection of that moment. After
  // an item has been deleted the later ones move down by one. An index past the end throws.
  ObjectRef Selected(host::Editor& editor, size_t i) {
    return ActiveDocument(editor)->Get(dispid::Selection).AsArray().at(i).AsObject();
  }

  fs::path dir;
};

// ---------------------------------------------------------------------------------------------

TEST_F(SvgSource, UnchangedDocumentsAreWrittenAsTheyWereRead) {
  const auto names = LoadableFixtures();
  // A floor on the count, because fixtures that stop loading vanish from the list instead of
  // failing.
  ASSERT_GE(names.size(), 12u);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    auto doc = Load(FixturePath(name));
    ASSERT_TRUE(doc);
    // Fixtures in subfolders have a slash in their names, and the test's folder has no such
    // subfolders, so the copy is written under a flat name.
    std::string flat = name;
    std::replace(flat.begin(), flat.end(), '/', '-');
    const std::string out = Save(*doc, flat);
    EXPECT_EQ(Bytes(out), Bytes(FixturePath(name))) << "not byte for byte";
    // The bytes alone decide, but they do not say where a difference lies. The comparison of the
    // trees names the element.
    const auto cmp = CompareXml(FixturePath(name), out);
    EXPECT_EQ(cmp.shape, "");
    for (const auto& [a, b] : cmp.changed) ADD_FAILURE() << Describe(a) << "\nbecame\n" << Describe(b);
    // Written twice, the same bytes.
    std::stringstream first, second;
    first << std::ifstream(out).rdbuf();
    // The second save comes from the same loaded document, so anything the first one altered in
    // it, such as an id given out or a text consumed, would show here.
    second << std::ifstream(Save(*doc, "again-" + flat)).rdbuf();
    EXPECT_EQ(first.str(), second.str());
  }
}

TEST_F(SvgSource, TheCliWritesAnUntouchedDocumentBack) {
  // Plain or compressed, told by the name of the target alone; the same bytes inside.
  struct Case {
    const char* doc;
    const char* out;
    bool compressed;
  };
  // The four cases cross the two kinds of source with the two kinds of target. The ending is
  // recognised whatever its case, as out.SVGZ shows.
  for (const Case& c : {Case{"keep.svg", "out.svg", false}, Case{"keep.svg", "out.SVGZ", true},
                        Case{"layers.svgz", "plain.svg", false}, Case{"layers.svgz", "again.svgz", true}}) {
    SCOPED_TRACE(std::string(c.doc) + " to " + c.out);
    cli::Options o;
    o.root = (dir / "root").string();
    o.doc = FixturePath(c.doc);
    o.out = (dir / c.out).string();
    // This tool measures and draws nothing, so the document reaches the writer untouched.
    o.tool = "length";
    std::ostringstream out, err;
    ASSERT_EQ(cli::Run(o, out, err), 0) << err.str();
    std::string source = Bytes(o.doc), written = Bytes(o.out), why;
    // Compressed files are compared by their content: the same text can be packed into different
    // gzip bytes. A plain source is left as it was read.
    if (host::svg::IsGzip(source)) ASSERT_TRUE(host::svg::Gunzip(Bytes(o.doc), source, why)) << why;
    EXPECT_EQ(host::svg::IsGzip(written), c.compressed);
    if (c.compressed) ASSERT_TRUE(host::svg::Gunzip(Bytes(o.out), written, why)) << why;
    EXPECT_EQ(written, source);
  }
}

// The lines of b that are not in a and those of a that are not in b, by a longest common
// subsequence of lines (line ends included, so a CR lost shows).
struct LineDiff {
  std::vector<std::string> removed, added;
};

// Lines that both texts share in the same order are matched, and the rest is reported as removed
// or added, in order. Table and time grow with the product of the line counts, which suits files
// of fixture size.
LineDiff DiffLines(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < s.size()) {
      const size_t nl = s.find('\n', at);
      // A last line without a line end is still a line. One that gains or loses its line end
      // therefore shows as one removed and one added.
      const size_t end = nl == std::string::npos ? s.size() : nl + 1;
      lines.push_back(s.substr(at, end - at));
      at = end;
    }
    return lines;
  };
  const auto x = split(a), y = split(b);
  // lcs[i][j] is the length of the longest common subsequence of x from i on and y from j on. It
  // is filled from the end backwards, and the additional row and column of zeros stand for an
  // exhausted text.
  std::vector<std::vector<int>> lcs(x.size() + 1, std::vector<int>(y.size() + 1, 0));
  for (size_t i = x.size(); i-- > 0;)
    for (size_t j = y.size(); j-- > 0;)
      lcs[i][j] = x[i] == y[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
  LineDiff d;
  size_t i = 0, j = 0;
  // Follows the table forwards, on a tie taking the added line first. From A, B to A, C: A is
  // matched, then lcs[1][2] and lcs[2][1] are both 0, so C is added and B removed after it. When
  // one text has run out, the tests on i and j choose the branch before the table would be read
  // past its end.
  while (i < x.size() || j < y.size()) {
    if (i < x.size() && j < y.size() && x[i] == y[j]) {
      ++i, ++j;
    } else if (j < y.size() && (i == x.size() || lcs[i][j + 1] >= lcs[i + 1][j])) {
      d.added.push_back(y[j++]);
    } else {
      d.removed.push_back(x[i++]);
    }
  }
  return d;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l;
  return s;
}

TEST_F(SvgSource, EachEditChangesTheLinesOfWhatItTouchesAndNoOthers) {
  enum class Edit { Move, Delete, Duplicate, NewRectangle };
  struct Case {
    const char* file;
    Edit edit;
    const char* item;
    std::string removed;  // the source lines that go, in order
    std::string added;    // the lines that come, in order
    double dx = 0, dy = 0;  // a move, in points
  };
  // Points per millimetre. The moves in the cases are in points: 10 CSS px are 10 * 0.75 = 7.5 and
  // 4 px are 3, while in the file measured in millimetres 10 and 4 units are 10 * mm and 4 * mm.
  // In each file the text must come out as translate(10 -4), in the file's own units, with the y
  // turned round.
  const double mm = 72 / 25.4;
  const Case cases[] = {
      // 10 by 4 user units right and up, in files of CSS px and of millimetres: no binary noise
      // in the numbers.
      {"keep.svg", Edit::Move, "stamp",
       "    <use id=\"stamp\" xlink:href=\"#badge\" x=\"210\" y=\"110\" width=\"80\" height=\"80\"/>\n",
       "    <use id=\"stamp\" xlink:href=\"#badge\" x=\"210\" y=\"110\" width=\"80\" height=\"80\" "
       "transform=\"translate(10 -4)\"/>\n", 7.5, 3},
      // A start tag over many lines changes on its last line only; the layer's own transform and
      // the file's millimetres stay as they were.
      {"inkscape-sign.svg", Edit::Move, "board", "       ry=\"3.2\" />\n",
       "       ry=\"3.2\" transform=\"translate(10 -4)\" />\n", 10 * mm, 4 * mm},
      {"illustrator-open.svg", Edit::Move, "logo", "<g id=\"logo\">\r\n",
       "<g id=\"logo\" transform=\"translate(10 -4)\">\r\n", 7.5, 3},
      {"illustrator-open.svg", Edit::Delete, "swoosh",
       "<path id=\"swoosh\" class=\"st1\" d=\"M141.7,99.2c28.3-28.3,70.9-28.3,99.2,0\"/>\r\n", ""},
      {"keep.svg", Edit::Delete, "pair",
       "    <g id=\"pair\" inkscape:label=\"Pair\">\n"
       "      <clipPath id=\"pair-clip\"><rect x=\"450\" y=\"215\" width=\"20\" height=\"30\"/></clipPath>\n"
       "      <rect id=\"pair-rect\" x=\"440\" y=\"215\" width=\"60\" height=\"30\" fill=\"#aa00aa\" "
       "clip-path=\"url(#pair-clip)\"/>\n"
       "    </g>\n",
       ""},
      {"inkscape-sign.svg", Edit::Duplicate, "rule", "",
       "    <path\n"
       "       style=\"fill:none;stroke:#26a269;stroke-width:1.2;stroke-linecap:round;stroke-dasharray:2.4,1.2\"\n"
       "       d=\"M 20,75 H 190\"\n"
       "       id=\"rule-2\" />\n"},
      {"units-mm.svg", Edit::NewRectangle, "", "", "<path d=\"M"},
      // An attribute given twice keeps both its texts in a changed start tag.
      {"twice.svg", Edit::Move, "twice", "  <rect id=\"twice\" width=\"3\" fill=\"red\" width=\"4\" height=\"2\"/>\n",
       "  <rect id=\"twice\" width=\"3\" fill=\"red\" width=\"4\" height=\"2\" transform=\"translate(10 -4)\"/>\n", 7.5,
       3},
  };
  // A document that gives width twice, on the root and on the rectangle. It is written here
  // because the case needs exactly this text.
  std::ofstream(dir / "twice.svg", std::ios::binary)
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" width=\"200\">\n"
         "  <rect id=\"twice\" width=\"3\" fill=\"red\" width=\"4\" height=\"2\"/>\n"
         "</svg>\n";
  auto path = [&](const std::string& file) {
    // A file made by the test is found first, and other names are taken from the fixtures.
    return fs::exists(dir / file) ? (dir / file).string() : FixturePath(file);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.item);
    // A new editor and a fresh load for each case, so the lines that differ come from one edit
    // alone.
    host::Editor editor;
    editor.document = Load(path(c.file));
    ASSERT_TRUE(editor.document);
    std::string error;
    // The case of the new rectangle names no item, and nothing is selected for it.
    if (*c.item) {
      ASSERT_TRUE(host::svg::Select(*editor.document, c.item, error)) << error;
    }
    switch (c.edit) {
      case Edit::Move: {
        Item& it = *editor.document->selection[0];
        // Moves as the editor's Position does: by a difference of two positions.
        Bounds b = BoundsOf(it);
        // In floating point (left + 7.5) - left need not be exactly 7.5. The move is made with
        // that rounding on purpose, and the writer still has to put down 10 and not a long
        // fraction close to it.
        const double x = b.left + c.dx, y = b.top + c.dy;
        host::TranslateItem(it, x - b.left, y - b.top);
        break;
      }
      case Edit::Delete: Selected(editor, 0)->Call("Delete"); break;
      case Edit::Duplicate: Selected(editor, 0)->Call("Duplicate"); break;
      case Edit::NewRectangle: {
        ObjectRef layer = ActiveDocument(editor)->Get(dispid::ActiveLayer).AsObject();
        // The arguments are top, left, width and height, in points.
        layer->Get(dispid::PathItems).AsObject()->Call(dispid::Rectangle, {60.0, 20.0, 30.0, 10.0});
        break;
      }
    }
    const std::string out = Save(*editor.document, "edited.svg");
    const LineDiff d = DiffLines(Bytes(path(c.file)), Bytes(out));
    EXPECT_EQ(Joined(d.removed), c.removed);
    // Of a new path only the start is checked: the first place where the expected text is found
    // must be the first character after the indentation. The source loses no line.
    if (c.edit == Edit::NewRectangle) {
      ASSERT_EQ(d.added.size(), 1u) << Joined(d.added);
      EXPECT_EQ(d.added[0].find(c.added), d.added[0].find_first_not_of(' ')) << d.added[0];
    } else {
      EXPECT_EQ(Joined(d.added), c.added);
    }
  }
}

TEST_F(SvgSource, TheDrawingToolsAddTheirLinesAndLeaveTheRestAsItWas) {
  struct Case {
    const char* tool;
    const char* select;
    std::vector<std::string> sets;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"grid", "none", {"GW=10", "GH=20", "GC=3", "GR=2"}, {}},
      {"strips", "all", {"Method=2", "LW=100", "LH=5", "LC=2"}, {}},
      {"cropmarks", "clipped", {"Method=1"}, {}},
      {"boundbox", "gradient,stamp", {}, 5.0},
  };
  const std::string source = FixturePath("keep.svg");
  auto loaded = Load(source);
  ASSERT_TRUE(loaded);
  // New items are appended to the layer, so this count is also the index of the first of them when
  // the file is read back.
  const size_t had = loaded->layers[0].items.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    cli::Options o;
    o.root = (dir / "root").string();
    o.doc = source;
    o.select = c.select;
    o.sets = c.sets;
    o.value = c.value;
    o.out = (dir / (std::string(c.tool) + ".svg")).string();
    o.tool = c.tool;
    std::ostringstream out, err;
    ASSERT_EQ(cli::Run(o, out, err), 0) << err.str() << out.str();
    // The new elements are in the layer's element; without them the file is the source.
    auto written = std::make_shared<pugi::xml_document>(ParseXml(o.out));
    // The new paths are recognised by having no id and by being direct children of the layer's
    // element. The test of the parent matters, because the file has other elements without an id
    // deeper down, such as the rectangle in a clip path.
    pugi::xml_node art = written->document_element().find_child_by_attribute("id", "art");
    std::vector<pugi::xml_node> fresh;
    for (pugi::xpath_node x : written->select_nodes("//*[not(@id)]"))
      if (x.node().parent() == art) fresh.push_back(x.node());
    ASSERT_FALSE(fresh.empty());
    for (auto& n : fresh) {
      EXPECT_STREQ(n.name(), "path");
      EXPECT_EQ(std::string(n.attribute("style").value()).rfind("fill:", 0), 0u) << Describe(n);
      // Each on a line of its own.
      pugi::xml_node lineBreak = n.previous_sibling();
      EXPECT_EQ(lineBreak.type(), pugi::node_pcdata);
      EXPECT_NE(std::string(lineBreak.value()).find('\n'), std::string::npos);
      // Taking out the path together with the line break in front of it should give back the
      // source tree, white space included, so the comparison below can ask for no difference at
      // all. The line break is fetched before the path goes, since a removed node has no siblings.
      art.remove_child(lineBreak);
      art.remove_child(n);
    }
    const auto cmp = CompareXml(std::make_shared<pugi::xml_document>(ParseXml(source)), written);
    EXPECT_EQ(cmp.shape, "");
    for (const auto& [a, b] : cmp.changed) ADD_FAILURE() << Describe(a) << "\nbecame\n" << Describe(b);
    auto back = Load(o.out);
    ASSERT_TRUE(back);
    // Each new element is read back as one item of the layer, neither merged with another nor
    // split.
    EXPECT_EQ(back->layers[0].items.size(), had + fresh.size());
    if (std::string(c.tool) == "boundbox") {
      // Each box is its item's bounds grown by 5 mm on every side.
      const double gap = 5 * 72 / 25.4;
      // The boxes come in the order of the selection, so the first new item belongs to the
      // gradient and the second to the stamp.
      for (size_t i = 0; i < 2; ++i) {
        const Bounds b = BoundsOf(*Named(*loaded, i == 0 ? "gradient" : "stamp"));
        ExpectBounds(BoundsOf(*back->layers[0].items[had + i]),
                     {b.left - gap, b.top + gap, b.right + gap, b.bottom - gap}, "box");
      }
    }
  }
}

double CentreX(const Bounds& b) { return (b.left + b.right) / 2; }
double CentreY(const Bounds& b) { return (b.top + b.bottom) / 2; }

TEST_F(SvgSource, TheMovingToolsChangeOnlyTheElementsOfWhatTheyMoved) {
  const std::string source = FixturePath("keep.svg");
  auto loaded = Load(source);
  ASSERT_TRUE(loaded);
  // Takes the options by value and fills in what the runs have in common. Each run starts from the
  // untouched fixture and writes to a file named after its tool, so the scenes below do not build
  // on one another.
  auto run = [&](cli::Options o) {
    o.root = (dir / "root").string();
    o.doc = source;
    o.out = (dir / (o.tool + ".svg")).string();
    std::ostringstream out, err;
    EXPECT_EQ(cli::Run(o, out, err), 0) << err.str() << out.str();
    return o.out;
  };
  // Only the named elements change, each by a transform put in front of what it had.
  auto expectChanged = [&](const std::string& out, const std::set<std::string>& ids) {
    const auto cmp = CompareXml(source, out);
    EXPECT_EQ(cmp.shape, "");
    std::set<std::string> changed;
    for (const auto& [was, now] : cmp.changed) {
      changed.insert(was.attribute("id").value());
      const std::string fresh = now.attribute("transform").value(), old = was.attribute("transform").value();
      // The new value must be longer than the old one and end in it, which shows that the move was
      // put in front. For an element that had no transform, any value that is not empty passes.
      EXPECT_TRUE(fresh.size() > old.size() && fresh.compare(fresh.size() - old.size(), old.size(), old) == 0) << fresh;
      for (pugi::xml_attribute a = was.first_attribute(); a; a = a.next_attribute())
        if (std::string(a.name()) != "transform") EXPECT_STREQ(now.attribute(a.name()).value(), a.value());
    }
    // The sets must be equal: an element that should have changed but did not fails as well as one
    // changed by accident.
    EXPECT_EQ(changed, ids);
  };
  const Bounds gradient = BoundsOf(*Named(*loaded, "gradient")), stamp = BoundsOf(*Named(*loaded, "stamp"));

  {
    SCOPED_TRACE("align: the stamp centred on the gradient");
    cli::Options o;
    o.tool = "align";
    o.select = "gradient,stamp";
    o.presses = {"T_PanelSB13"};
    const std::string out = run(o);
    expectChanged(out, {"stamp"});
    auto back = Load(out);
    ASSERT_TRUE(back);
    const Bounds b = BoundsOf(*Named(*back, "stamp"));
    // Equal centres with the old width show that the stamp was moved and not scaled. The gradient
    // is the reference and must not be among the changed elements.
    EXPECT_NEAR(CentreX(b), CentreX(gradient), 1e-6);
    EXPECT_NEAR(CentreY(b), CentreY(gradient), 1e-6);
    EXPECT_NEAR(b.right - b.left, stamp.right - stamp.left, 1e-6);
  }
  {
    SCOPED_TRACE("set size: the text as wide as the gradient");
    cli::Options o;
    o.tool = "setsize";
    o.select = "gradient,words";
    o.presses = {"T_PanelSetSizeWB"};
    const std::string out = run(o);
    expectChanged(out, {"words"});
    auto back = Load(out);
    ASSERT_TRUE(back);
    const Bounds b = BoundsOf(*Named(*back, "words")), was = BoundsOf(*Named(*loaded, "words"));
    // The width becomes that of the gradient, while the left and top edges stay, so the text is
    // scaled about its top left corner.
    EXPECT_NEAR(b.right - b.left, gradient.right - gradient.left, 1e-6);
    EXPECT_NEAR(b.left, was.left, 1e-6);
    EXPECT_NEAR(b.top, was.top, 1e-6);
  }
  {
    SCOPED_TRACE("replace: the dashed and the marked line by copies of the stamp");
    cli::Options o;
    o.tool = "replace";
    o.select = "stamp";
    o.presses = {"SpeedButton2", "SpeedButton3"};
    // The selection changes between the two presses: the stamp is selected for the first and the
    // two lines for the second.
    o.reselects = {{1, "dashed,marked"}};
    const std::string out = run(o);
    pugi::xml_document written = ParseXml(out);
    EXPECT_FALSE(written.select_node("//*[@id='dashed']"));
    EXPECT_FALSE(written.select_node("//*[@id='marked']"));
    // The master stays; its copies are <use> elements of the same symbol with ids of their own.
    std::vector<std::string> uses;
    for (pugi::xpath_node x : written.select_nodes("//*[@id='art']/*[local-name()='use']")) {
      EXPECT_STREQ(x.node().attribute("xlink:href").value(), "#badge");
      uses.push_back(x.node().attribute("id").value());
    }
    // One master and two copies. The paths come in document order with the master first, and the
    // set shows that no two ids are the same.
    ASSERT_EQ(uses.size(), 3u);
    EXPECT_EQ(uses[0], "stamp");
    EXPECT_EQ(std::set<std::string>(uses.begin(), uses.end()).size(), 3u);
    auto back = Load(out);
    ASSERT_TRUE(back);
    const auto& items = back->layers[0].items;
    // Two lines go and two copies come, so the number of items stays the same.
    ASSERT_EQ(items.size(), loaded->layers[0].items.size());
    size_t copies = 0;
    for (const char* replaced : {"dashed", "marked"}) {
      const Bounds r = BoundsOf(*Named(*loaded, replaced));
      for (const auto& it : items) {
        // Copies are found by their centre and not by their place in the list, and the master is
        // passed over by its name. Each replaced line must have one copy centred on it, which
        // makes two in all.
        if (it->type != host::kSymbol || it->name == "stamp") continue;
        const Bounds b = BoundsOf(*it);
        if (std::fabs(CentreX(b) - CentreX(r)) < 1e-6 && std::fabs(CentreY(b) - CentreY(r)) < 1e-6) {
          ++copies;
          EXPECT_NEAR(b.right - b.left, stamp.right - stamp.left, 1e-6);
        }
      }
    }
    EXPECT_EQ(copies, 2u) << "a copy centred on each replaced line";
  }
}

TEST_F(SvgSource, MovingOneItemChangesOnlyItsElementAndItsExtent) {
  constexpr double dx = 7, dy = -3;
  size_t moves = 0;
  for (const auto& name : LoadableFixtures()) {
    // This document is used just for counting layers and items. Each move gets a document loaded
    // anew, so the moves do not add up.
    auto probe = Load(FixturePath(name));
    ASSERT_TRUE(probe);
    for (size_t l = 0; l < probe->layers.size(); ++l) {
      for (size_t i = 0; i < probe->layers[l].items.size(); ++i) {
        SCOPED_TRACE(name + " layer " + std::to_string(l) + " item " + std::to_string(i));
        auto doc = Load(FixturePath(name));
        // Pointers in walking order, taken before the move. The items read back from the written
        // file are matched with these by index.
        const auto before = AllItems(*doc);
        const Item* moved = doc->layers[l].items[i].get();
        std::set<const Item*> inside;
        // An item belongs to what moves when the chain of its parents, starting with itself,
        // reaches the moved item. Moving a group is expected to move its contents by the same
        // amount.
        for (const Item* it : AllItems(*doc)) {
          for (const Item* up = it; up; up = up->parent)
            if (up == moved) inside.insert(it);
        }
        // The expected extents are worked out before the move. The flag says whether the item has
        // an extent at all, which must also be the same after reading back.
        std::vector<std::pair<bool, Bounds>> want;
        for (const Item* it : before) {
          Bounds b{};
          const bool has = host::ItemBounds(*it, b);
          want.push_back({has, inside.count(it) ? Moved(b, dx, dy) : b});
        }
        host::TranslateItem(*doc->layers[l].items[i], dx, dy);
        const std::string out = Save(*doc, "moved.svg");

        // An element a <use> shows, and a nested <svg>, go into a group that moves them (tests of
        // their own below).
        bool shown = false;
        const pugi::xml_document source = ParseXml(FixturePath(name));
        std::set<std::string> ids;
        // The model knows the item by its name, which can come from the id or from the Inkscape
        // label, so both are compared to find its element. The ids are collected before the <use>
        // elements are looked at, because a reference may stand before or after its target.
        for (pugi::xpath_node x : source.select_nodes("//*[@id]"))
          if (x.node().attribute("id").value() == moved->name ||
              x.node().attribute("inkscape:label").value() == moved->name) {
            ids.insert(x.node().attribute("id").value());
            if (std::string(x.node().name()) == "svg") shown = true;
          }
        for (pugi::xpath_node x : source.select_nodes("//*[local-name()='use']"))
          if (const std::string href = x.node().attribute("xlink:href").value(); !href.empty() && ids.count(href.substr(1)))
            shown = true;
        const auto cmp = CompareXml(FixturePath(name), out);
        // For an element that went into a group of its own the tree has changed, so comparing in
        // step would say nothing. Such a case is checked by the extents below.
        if (!shown) {
        ASSERT_EQ(cmp.shape, "");
        // One changed element, even when the moved item is a group: its contents move by the
        // group's transform and keep their own text.
        ASSERT_EQ(cmp.changed.size(), 1u);
        const auto& [was, now] = cmp.changed[0];
        // The same attributes, and a transform put in front of the one it had.
        const std::string old = was.attribute("transform").value(), fresh = now.attribute("transform").value();
        EXPECT_NE(fresh, old);
        EXPECT_EQ(fresh.rfind("translate(", 0), 0u) << fresh;
        // The old transform has to follow unchanged after the new translate. A value broken off
        // after its comma is exempt from this.
        if (!old.empty() && old != "translate(10,") EXPECT_EQ(fresh.substr(fresh.size() - old.size()), old) << fresh;
        for (pugi::xml_attribute a = was.first_attribute(); a; a = a.next_attribute())
          if (std::string(a.name()) != "transform")
            EXPECT_EQ(std::string(now.attribute(a.name()).value()), a.value()) << a.name();
        }

        auto back = Load(out);
        ASSERT_TRUE(back);
        auto after = AllItems(*back);
        // The group that moves a shown element carries its name; the element inside it is the item.
        if (shown)
          after.erase(std::remove_if(after.begin(), after.end(), [&](const Item* it) {
            // A group with one child and the moved item's name is the one made by the writer.
            // Without it the remaining items line up by index with those taken before the move.
            return it->type == host::kGroup && it->children.size() == 1 && it->name == moved->name;
          }), after.end());
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < after.size(); ++k) {
          Bounds b{};
          // An item that had no extent must not gain one by being written and read back, and the
          // other way round.
          ASSERT_EQ(host::ItemBounds(*after[k], b), want[k].first);
          if (want[k].first) ExpectBounds(b, want[k].second, after[k]->name);
        }
        ++moves;
      }
    }
  }
  // Guards against a loop that passes because few fixtures loaded or few items were found in them.
  EXPECT_GE(moves, 40u);
}

TEST_F(SvgSource, ResizedItemsKeepTheirCornerAndTakeTheirNewSize) {
  struct Case {
    const char* file;
    const char* item;
  };
  for (const Case& c : {Case{"transforms.svg", "mirrored"}, Case{"transforms.svg", "outer"},
                        Case{"other-items.svg", "label"}, Case{"other-items.svg", "photo"},
                        Case{"keep.svg", "stamp"}, Case{"keep.svg", "gradient"}}) {
    SCOPED_TRACE(std::string(c.file) + " " + c.item);
    host::Editor editor;
    editor.document = Load(FixturePath(c.file));
    std::string error;
    ASSERT_TRUE(host::svg::Select(*editor.document, c.item, error)) << error;
    const Bounds was = BoundsOf(*editor.document->selection[0]);
    ObjectRef item = Selected(editor, 0);
    // The width is doubled and the height halved about the top left corner: an item 10 wide and 4
    // high becomes 20 by 2. The right edge moves out, the bottom edge moves up, and left and top
    // stay.
    item->Put("Width", 2 * (was.right - was.left));
    item->Put("Height", 0.5 * (was.top - was.bottom));
    auto back = Load(Save(*editor.document, "resized.svg"));
    ASSERT_TRUE(back);
    // The case may name the item by its id, while Named looks for the item's name, which can be a
    // label. So the name is taken from the selected item itself.
    const Item* got = Named(*back, editor.document->selection[0]->name);
    ASSERT_TRUE(got);
    ExpectBounds(BoundsOf(*got), {was.left, was.top, was.left + 2 * (was.right - was.left),
                                  was.top - 0.5 * (was.top - was.bottom)}, c.item);
  }
}

TEST_F(SvgSource, APathWhosePointsWereSetGetsNewDataInItsOwnUserSpace) {
  host::Editor editor;
  editor.document = Load(FixturePath("transforms.svg"));
  std::string error;
  ASSERT_TRUE(host::svg::Select(*editor.document, "rotated,moved", error)) << error;
  // These points are in the coordinates of the document. The elements have transforms of their
  // own, so the data written must be the points taken back through those transforms, and reading
  // the file has to lead to the same points again.
  const std::vector<Variant> points = {Variant::Point(10, 10), Variant::Point(40, 10), Variant::Point(40, 30)};
  Selected(editor, 0)->Call("SetEntirePath", {Variant(points)});
  // A basic shape whose points are set becomes a path.
  Selected(editor, 1)->Call("SetEntirePath", {Variant(points)});
  const std::string out = Save(*editor.document, "set.svg");
  const auto cmp = CompareXml(FixturePath("transforms.svg"), out);
  EXPECT_NE(cmp.shape, "");  // the <rect> became a <path>
  pugi::xml_document written = ParseXml(out);
  pugi::xml_node rotated = written.document_element().find_child_by_attribute("id", "rotated");
  // The transform keeps its text to the letter. Only the data was recomputed to fit it.
  EXPECT_STREQ(rotated.attribute("transform").value(), "rotate(90 50 50)");
  pugi::xml_node moved = written.document_element().find_child_by_attribute("id", "moved");
  EXPECT_STREQ(moved.name(), "path");
  EXPECT_STREQ(moved.attribute("transform").value(), "translate(10,20)");
  // The attributes that described the rectangle must not stay behind on the path.
  EXPECT_FALSE(moved.attribute("width"));
  auto back = Load(out);
  ASSERT_TRUE(back);
  for (const char* name : {"rotated", "moved"}) {
    const Item* p = Named(*back, name);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->points.size(), 3u) << name;
    for (size_t k = 0; k < 3; ++k) {
      double x, y;
      points[k].AsPoint(x, y);
      EXPECT_NEAR(p->points[k].ax, x, 1e-9) << name << " " << k;
      EXPECT_NEAR(p->points[k].ay, y, 1e-9) << name << " " << k;
    }
    // Setting the points does not change whether a path is closed: the former rectangle stays
    // closed and the rotated path stays open.
    EXPECT_EQ(p->closed, std::string(name) == "moved");
  }
  // Nothing else changed.
  EXPECT_NEAR(BoundsOf(*Named(*back, "skewed")).left, BoundsOf(*Named(*editor.document, "skewed")).left, 1e-9);
}

TEST_F(SvgSource, DuplicatesAreCopiesOfTheElementAndDeletedItemsLoseIt) {
  host::Editor editor;
  editor.document = Load(FixturePath("keep.svg"));
  editor.document->activeLayer = 0;
  std::string error;
  // The selection follows the order of the names: 0 is the gradient, 1 the pair, 2 the stamp and 3
  // the words. The steps below count on it.
  ASSERT_TRUE(host::svg::Select(*editor.document, "gradient,pair,stamp,words", error)) << error;
  ObjectRef copy = Selected(editor, 0)->Call("Duplicate").AsObject();
  // Position sets the left and top edges. It is set before the copy is duplicated in turn, so the
  // second copy is expected in the same place.
  copy->Put("Position", Variant::Point(300, 100));
  ObjectRef pairCopy = Selected(editor, 1)->Call("Duplicate").AsObject();
  Selected(editor, 2)->Call("Delete");
  // The group's copy is moved after another item has been deleted, to show that the reference to
  // it still holds.
  pairCopy->Put("Position", Variant::Point(0, 20));
  // A copy of a copy, and a copy whose original goes.
  copy->Call("Duplicate");
  Selected(editor, 2)->Call("Duplicate");
  Selected(editor, 2)->Call("Delete");  // "words"; the selection has lost "stamp"
  const std::string out = Save(*editor.document, "copies.svg");

  pugi::xml_document written = ParseXml(out);
  pugi::xml_node art = written.document_element().find_child_by_attribute("id", "art");
  ASSERT_TRUE(art);
  std::map<std::string, int> ids;
  std::vector<pugi::xml_node> gradients, clipped;
  // Copies of elements with ids need new ones, including those of elements inside a group, or
  // references would find the wrong element. So each id is counted over the whole file.
  for (pugi::xpath_node x : written.select_nodes("//*[@id]")) ++ids[x.node().attribute("id").value()];
  for (const auto& [id, n] : ids) EXPECT_EQ(n, 1) << "id " << id << " is not unique";
  for (pugi::xpath_node x : art.select_nodes("*[@fill='url(#fade)']")) gradients.push_back(x.node());
  // The original and two copies, all painted by the shared gradient, the copies after it.
  ASSERT_EQ(gradients.size(), 3u);
  EXPECT_STREQ(gradients[0].attribute("id").value(), "gradient");
  for (auto& g : gradients) EXPECT_STREQ(g.attribute("opacity").value(), "0.8");
  EXPECT_FALSE(written.select_node("//*[@id='stamp']"));
  EXPECT_FALSE(written.select_node("//*[@id='words']"));
  EXPECT_TRUE(written.select_node("//*[@id='badge']")) << "a deleted <use> leaves its symbol";
  // The copy of the group has its own clip, and its rectangle points to that one.
  for (pugi::xpath_node x : art.select_nodes("g/*[@clip-path]")) clipped.push_back(x.node());
  ASSERT_EQ(clipped.size(), 2u);
  // Cuts the id out of url(#id): the five characters in front and the closing bracket are dropped,
  // so url(#abc), ten characters less one, is read from position 5 for size - 6 characters.
  const std::string ref = clipped[1].attribute("clip-path").value();
  EXPECT_NE(ref, "url(#pair-clip)");
  EXPECT_TRUE(written.select_node(("//clipPath[@id='" + ref.substr(5, ref.size() - 6) + "']").c_str())) << ref;
  // Everything else is as it was.
  pugi::xml_document source = ParseXml(FixturePath("keep.svg"));
  // Each element is compared as raw text with its subtree. The original pair is among them, so
  // giving its copy a clip of its own must not have touched it.
  for (const char* id : {"defs", "metadata", "namedview", "dashed", "marked", "clipped", "mover", "pair"}) {
    std::ostringstream a, b;
    source.select_node(("//*[@id='" + std::string(id) + "']").c_str()).node().print(a, "", pugi::format_raw);
    written.select_node(("//*[@id='" + std::string(id) + "']").c_str()).node().print(b, "", pugi::format_raw);
    EXPECT_EQ(a.str(), b.str()) << id;
  }

  auto back = Load(out);
  ASSERT_TRUE(back);
  const auto& items = back->layers[0].items;
  // gradient, dashed, marked, clipped, mover, pair, then the copies in the order they were made.
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[9]->type, host::kText);
  // The original text was deleted, so the one element left with this class is its copy.
  EXPECT_EQ(written.select_nodes("//*[@class='navy']").size(), 1u) << "the copy of the text keeps its class";
  const Bounds g = BoundsOf(*Named(*editor.document, "gradient"));
  // The copy has its left edge at 300 and its top at 100, with the size of the original. The copy
  // of the copy is made after that move and must lie exactly over it.
  ExpectBounds(BoundsOf(*items[6]), {300, 100, 300 + g.right - g.left, 100 - (g.top - g.bottom)}, "copy");
  ExpectBounds(BoundsOf(*items[8]), BoundsOf(*items[6]), "copy of the copy");
  EXPECT_EQ(items[7]->type, host::kGroup);
  EXPECT_NEAR(BoundsOf(*items[7]).left, 0, 1e-9);
  // The name comes from the label and not from the id pair. Names may repeat, so the copy keeps
  // it, while its id had to change.
  EXPECT_EQ(items[5]->name, "Pair");
  EXPECT_EQ(items[7]->name, "Pair");
}

TEST_F(SvgSource, TheElementsFollowTheOrderOfTheItems) {
  auto doc = Load(FixturePath("keep.svg"));
  ASSERT_TRUE(doc);
  auto& items = doc->layers[0].items;
  // "mover" goes to the bottom, "gradient" to the top, "words" into the group "pair".
  auto take = [&](const std::string& name) {
    auto it = std::find_if(items.begin(), items.end(), [&](const ItemPtr& p) { return p->name == name; });
    // The shared pointer keeps the item alive while it is in no list, until it is put back at its
    // new place.
    ItemPtr p = *it;
    items.erase(it);
    return p;
  };
  ItemPtr mover = take("mover"), gradient = take("gradient"), words = take("words");
  items.insert(items.begin(), mover);
  items.push_back(gradient);
  Item& pair = Find(*doc, "Pair");
  // Both directions are set by hand, the parent link and the list of children, because the items
  // are moved here without the help of the editor.
  words->parent = &pair;
  pair.children.push_back(words);
  const std::string out = Save(*doc, "order.svg");
  pugi::xml_document written = ParseXml(out);
  std::vector<std::string> order;
  // The children of the element include the white space between the tags, so elements alone are
  // counted for the order.
  for (pugi::xml_node n : written.document_element().find_child_by_attribute("id", "art").children())
    if (n.type() == pugi::node_element) order.push_back(n.attribute("id").value());
  // What was not moved keeps its order. Here the ids of the elements are listed, with pair in
  // small letters, and below the names of the items, with the label Pair.
  EXPECT_EQ(order, (std::vector<std::string>{"mover", "dashed", "marked", "clipped", "stamp", "pair", "gradient"}));
  EXPECT_TRUE(written.select_node("//*[@id='pair']/*[@id='words']"));
  auto back = Load(out);
  ASSERT_TRUE(back);
  std::vector<std::string> names;
  for (const auto& it : back->layers[0].items) names.push_back(it->name);
  EXPECT_EQ(names, (std::vector<std::string>{"mover", "dashed", "marked", "clipped", "stamp", "Pair", "gradient"}));
  // The words went into another group but must stay where they were on the page, so they are
  // compared with the item in the model.
  ExpectBounds(BoundsOf(*Named(*back, "words")), BoundsOf(*words), "words");
}

TEST_F(SvgSource, NewItemsLandInTheirLayerWithTheirPaint) {
  struct Case {
    const char* file;
    int layer;              // -1: a layer made in the editor
    const char* container;  // the id of the layer's element; empty for the root
  };
  // Each case is copied, because the layer -1 is replaced below by the index of the layer just
  // added.
  for (Case c : {Case{"keep.svg", 0, "art"}, Case{"layers.svg", 0, ""}, Case{"layers.svg", 1, "layer1"},
                 Case{"styles.svg", 0, ""}, Case{"units-mm.svg", 0, ""}, Case{"units-mm.svg", -1, "added"}}) {
    SCOPED_TRACE(std::string(c.file) + " layer " + std::to_string(c.layer));
    host::Editor editor;
    editor.document = Load(FixturePath(c.file));
    if (c.layer < 0) {
      editor.document->layers.push_back(host::Layer{"Added", {}});
      c.layer = static_cast<int>(editor.document->layers.size()) - 1;
    }
    editor.document->activeLayer = c.layer;
    ObjectRef layer = ActiveDocument(editor)->Get(dispid::ActiveLayer).AsObject();
    const size_t had = editor.document->layers[c.layer].items.size();
    ObjectRef rect = layer->Get(dispid::PathItems).AsObject()->Call(dispid::Rectangle, {60.0, 20.0, 30.0, 10.0}).AsObject();
    rect->Put("Name", "strip");
    ObjectRef fill = rect->Get("FillColor").AsObject();
    fill->Put("Red", 255.0);
    fill->Put("Green", 0.0);
    fill->Put("Blue", 0.0);
    rect->Put("Filled", true);
    rect->Put("Stroked", false);
    // A compound path with a hole, made by hand in the same layer.
    auto ring = Item::Container(host::kCompoundPath,
                                {Item::Path({host::PathPoint::Corner(0, 0), host::PathPoint::Corner(10, 0),
                                             host::PathPoint::Corner(10, 10)}, true),
                                 Item::Path({host::PathPoint::Corner(2, 1), host::PathPoint::Corner(8, 1),
                                             host::PathPoint::Corner(8, 7)}, true)});
    ring->name = "ring";
    // The paint of the compound path is set on its first child, and the same child is checked
    // after reading back.
    ring->children[0]->fill = host::Color::Rgb(0, 0, 255);
    ring->children[0]->stroked = false;
    ring->children[0]->evenodd = true;
    editor.document->layers[c.layer].items.push_back(ring);
    const std::string out = Save(*editor.document, "new.svg");

    pugi::xml_document written = ParseXml(out);
    // The new layer has no id known beforehand and is found by its label; the others are found by
    // their id, and an empty id stands for the root element.
    pugi::xml_node container = std::string(c.container) == "added"
                                   ? written.document_element().find_child_by_attribute("inkscape:label", "Added")
                               : *c.container ? written.document_element().find_child_by_attribute("id", c.container)
                                              : written.document_element();
    ASSERT_TRUE(container);
    // The name given in the editor is written as a label, which may repeat and contain what an id
    // may not.
    pugi::xml_node strip = container.find_child_by_attribute("inkscape:label", "strip");
    ASSERT_TRUE(strip) << "no new element in the layer's element";
    EXPECT_EQ(std::string(strip.attribute("style").value()).rfind("fill:#ff0000;stroke:none;stroke-width:", 0), 0u)
        << strip.attribute("style").value();
    auto back = Load(out);
    ASSERT_TRUE(back);
    // A layer made in the editor must be read back as a layer and not as a plain group in another
    // one.
    ASSERT_EQ(back->layers.size(), editor.document->layers.size());
    const auto& items = back->layers[c.layer].items;
    ASSERT_EQ(items.size(), had + 2);
    const Item& s = *items[had];
    EXPECT_EQ(s.name, "strip");
    EXPECT_TRUE(s.filled);
    EXPECT_EQ(s.fill, host::Color::Rgb(255, 0, 0));
    EXPECT_FALSE(s.stroked);
    // Top 60, left 20, width 30 and height 10 give the right edge 20 + 30 = 50 and the bottom 60 -
    // 10 = 50.
    ExpectBounds(BoundsOf(s), {20, 60, 50, 50}, "strip");
    const Item& r = *items[had + 1];
    EXPECT_EQ(r.type, host::kCompoundPath);
    EXPECT_EQ(r.name, "ring");
    ASSERT_EQ(r.children.size(), 2u);
    EXPECT_TRUE(r.children[0]->evenodd);
    EXPECT_EQ(r.children[0]->fill, host::Color::Rgb(0, 0, 255));
    ExpectBounds(BoundsOf(r), {0, 10, 10, 0}, "ring");
    // The new items take their paint as set, whatever the file's style sheet says.
    EXPECT_NEAR(s.strokeWidth, 1, 1e-9);
  }
}

TEST_F(SvgSource, EncodingsMarksAndTheFilesOwnEntitiesComeBackAsTheyWere) {
  // The same letter is two bytes here, C3 A9, and the single byte E9 in the Latin-1 case below.
  // Each must return in the encoding its file declares.
  const std::string body = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                           "<title>Caf\xC3\xA9</title><rect id=\"r\" width=\"5\" height=\"5\"/></svg>";
  // Little-endian UTF-16 made by hand: the byte order mark FF FE, then each ASCII character
  // followed by a zero byte.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><svg xmlns=\"http://www.w3.org/2000/svg\">"
                            "<title>x</title><rect id=\"r\" width=\"5\" height=\"5\"/></svg>"))
    utf16 += std::string{c, '\0'};
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> kept;  // byte strings the written file must hold
  };
  const Case cases[] = {
      {"Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">"
                  "<title>Caf\xE9</title><rect id=\"r\" width=\"5\" height=\"5\"/></svg>\n",
       {"encoding=\"ISO-8859-1\"", "Caf\xE9<"}},
      {"a UTF-8 byte order mark", "\xEF\xBB\xBF" + body, {"\xEF\xBB\xBF<svg", "Caf\xC3\xA9"}},
      {"UTF-16", utf16, {"\xFF\xFE<\0?\0x\0m\0l\0", std::string("r\0e\0c\0t\0", 8)}},
      {"entities of the file's own DTD",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
       "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [\n"
       "  <!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n  <!ENTITY ns_xlink \"http://www.w3.org/1999/xlink\">\n"
       "  <!ENTITY % local \"ignored\">\n]>\n"
       "<svg xmlns=\"&ns_svg;\" xmlns:xlink=\"&ns_xlink;\"><title>&amp;local; &amp; &lt;</title>"
       "<rect id=\"r\" width=\"5\" height=\"5\"/></svg>\n",
       {"<!ENTITY ns_svg", "xmlns=\"&ns_svg;\" xmlns:xlink=\"&ns_xlink;\"", "<title>&amp;local; &amp; &lt;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = (dir / "in.svg").string();
    std::ofstream(in, std::ios::binary) << c.bytes;
    auto doc = Load(in);
    ASSERT_TRUE(doc);
    // The untouched save has to come first, since the move stays in the document. The first round
    // asks for identical bytes, the second for one changed element with the rest of the text as it
    // was, entities and encoding included.
    for (bool moved : {false, true}) {
      if (moved) host::TranslateItem(*doc->layers[0].items[0], 1, 2);
      const std::string out = Save(*doc, "out.svg");
      const std::string written = Bytes(out);
      if (!moved) EXPECT_EQ(written, c.bytes) << "not byte for byte";
      for (const auto& piece : c.kept) EXPECT_NE(written.find(piece), std::string::npos) << piece << "\n" << written;
      const auto cmp = CompareXml(in, out);
      EXPECT_EQ(cmp.shape, "");
      // Moving the rectangle changes its start tag and no other, so there is one changed element
      // after the move and none before it.
      EXPECT_EQ(cmp.changed.size(), moved ? 1u : 0u);
      auto back = Load(out);
      ASSERT_TRUE(back);
      ExpectBounds(BoundsOf(*back->layers[0].items[0]), BoundsOf(*doc->layers[0].items[0]), "r");
    }
  }
}

TEST_F(SvgSource, StrangeDocumentsTakeChangesWithoutHarm) {
  // A hundred thousand groups inside one another. Code that calls itself once for each level would
  // run out of stack, so loading, moving, copying and saving all have to manage without it.
  std::string deep = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10' width='10pt' height='10pt'>";
  for (int i = 0; i < 100000; ++i) deep += "<g>";
  deep += "<path id='bottom' d='M0 0 L1 1'/>";
  for (int i = 0; i < 100000; ++i) deep += "</g>";
  deep += "<rect width='1' height='1'/></svg>";
  // The other cases are a viewport inside the root, a switch and a link, two <use> elements that
  // refer to each other, a transform that maps everything to one point and one that breaks off,
  // and a document whose elements have a namespace prefix.
  const std::string cases[] = {
      "<svg xmlns='http://www.w3.org/2000/svg'><svg id='inner' x='10' y='10' width='50' height='50' viewBox='0 0 10 10'>"
      "<rect width='10' height='10'/></svg><rect width='1' height='1'/></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg'><switch><foreignObject/><rect id='chosen' width='1' height='1'/>"
      "<rect width='2' height='2'/></switch><a href='#x'><rect width='3' height='3'/></a></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg'><use id='a' href='#b' width='1' height='1'/><use id='b' href='#a'/>"
      "<path d='M0 0 L1 1' transform='matrix(0 0 0 0 0 0)'/><path d='M0 0 L1 1' transform='rotate('/></svg>",
      "<s:svg xmlns:s='http://www.w3.org/2000/svg'><s:g id='g'><s:rect id='r' width='2' height='2'/></s:g>"
      "<s:circle r='1'/></s:svg>",
      deep,
  };
  for (const auto& bytes : cases) {
    SCOPED_TRACE(bytes.substr(0, 120));
    const std::string in = (dir / "strange.svg").string();
    std::ofstream(in, std::ios::binary) << bytes;
    auto doc = Load(in);
    ASSERT_TRUE(doc);
    auto& items = doc->layers[0].items;
    // Two are needed because the item at index 1 is erased below.
    ASSERT_GE(items.size(), 2u);
    const size_t count = items.size();
    std::vector<Bounds> want;
    for (auto& it : items) {
      Bounds b{};
      // An item may have no extent here, as with circular references. Its zero bounds are kept to
      // hold its place in the list, and the check at the end passes over items without an extent.
      host::ItemBounds(*it, b);
      want.push_back(Moved(b, 1, 2));
      host::TranslateItem(*it, 1, 2);
    }
    // The copy is made after the moves, so it is expected where item 0 now is. One is appended and
    // one erased, in both lists alike: A, B, C becomes A, C, A, and the count stays the same.
    items.push_back(items[0]->Clone());
    want.push_back(want[0]);
    items.erase(items.begin() + 1);
    want.erase(want.begin() + 1);
    std::string error;
    ASSERT_TRUE(SaveSvg(*doc, (dir / "out.svg").string(), error)) << error;
    auto back = Load((dir / "out.svg").string());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->layers[0].items.size(), count);
    for (size_t i = 0; i < count; ++i) {
      Bounds b{};
      if (host::ItemBounds(*back->layers[0].items[i], b)) ExpectBounds(b, want[i], "item " + std::to_string(i));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Renders by the browser: what must not move is pixel for pixel where it was, what moved is
// pixel for pixel where it went.

using render::Image;

// Renders an SVG file with headless Chromium into a PNG beside it, and reads it back.
bool Render(const fs::path& svg, const fs::path& png, Image& image, std::string& why) {
  // Regions are given in CSS px and used directly as image coordinates, so the picture needs one
  // pixel for each CSS px and room for the items after their move.
  return render::RenderSvg(svg, png, 800, 400, 1, image, why);
}

// The part of the picture that belongs to one item. The cells do not overlap, so ink in a cell can
// be put down to its item.
struct Region {
  const char* item;
  int x, y, w, h;  // in CSS px of the render
};

// A pixel whose neighbours are not all its colour: the browser's antialiasing of an edge there
// depends on where on the page the edge falls, even for a move by whole pixels.
bool OnEdge(const Image& a, int x, int y) {
  // The neighbourhood of three by three is cut at the borders of the picture, so a pixel in a
  // corner is compared with the three beside it. Three bytes are compared for each pixel: red,
  // green and blue.
  for (int v = std::max(0, y - 1); v <= std::min(a.height - 1, y + 1); ++v)
    for (int u = std::max(0, x - 1); u <= std::min(a.width - 1, x + 1); ++u)
      if (!std::equal(a.At(u, v), a.At(u, v) + 3, a.At(x, y))) return true;
  return false;
}

// Pixels of region r in a that differ from those of r moved by (dx, dy) in b: inside areas of one
// colour by more than rounding, on edges by more than antialiasing.
int DifferentPixels(const Image& a, const Image& b, const Region& r, int dx, int dy) {
  // The region and its moved counterpart must both lie inside the pictures, as no coordinate is
  // checked here. A pixel counts once when one of its three colours is off by more than allowed.
  // Whether it lies on an edge is judged in the first picture.
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const unsigned char *p = a.At(x, y), *q = b.At(x + dx, y + dy);
      const int allowed = OnEdge(a, x, y) ? 96 : 2;
      if (std::abs(p[0] - q[0]) > allowed || std::abs(p[1] - q[1]) > allowed || std::abs(p[2] - q[2]) > allowed) ++n;
    }
  return n;
}

// Ink is what is not close to white: one colour below 250 is enough. The margin lets an almost
// white pixel pass as background.
int InkedPixels(const Image& a, const Region& r) {
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (a.At(x, y)[0] < 250 || a.At(x, y)[1] < 250 || a.At(x, y)[2] < 250) ++n;
  return n;
}

TEST_F(SvgSource, WhatTheModelDoesNotHoldSurvivesMovesInTheBrowser) {
  // One cell of 100 x 100 px per item; moved items go 300 px (225 pt) to the right.
  const Region cells[] = {{"gradient", 0, 0, 100, 100},  {"dashed", 100, 0, 100, 100}, {"marked", 200, 0, 100, 100},
                          {"clipped", 0, 100, 100, 100}, {"words", 100, 100, 100, 100}, {"stamp", 200, 100, 100, 100}};
  // Unlike the other files these do not go into the folder removed after the test, so the pictures
  // can be looked at after a failure. For the same reason the copy below has to overwrite that of
  // an earlier run.
  const fs::path renders = fs::path(RALO_RENDERS) / "svg-source";
  fs::create_directories(renders);
  const fs::path original = renders / "original.svg", sibling = renders / "sibling-moved.svg",
                 self = renders / "items-moved.svg";
  fs::copy_file(FixturePath("keep.svg"), original, fs::copy_options::overwrite_existing);
  {
    auto doc = Load(original.string());
    // 75 points are 100 px. Nothing else is moved in this file, so a difference in a cell can come
    // only from the writing.
    host::TranslateItem(Find(*doc, "mover"), 75, 0);
    std::string error;
    ASSERT_TRUE(SaveSvg(*doc, sibling.string(), error)) << error;
  }
  std::map<std::string, Bounds> want;
  {
    // Loaded again from the original, so that the sibling's move is not part of this file.
    auto doc = Load(original.string());
    for (const Region& r : cells) {
      Item& it = Find(*doc, r.item);
      // Recorded before the item moves, as the extent it should have when the file is read back.
      want[r.item] = Moved(BoundsOf(it), 225, 0);
      host::TranslateItem(it, 225, 0);
    }
    std::string error;
    ASSERT_TRUE(SaveSvg(*doc, self.string(), error)) << error;
  }
  // The extent the editor reads back.
  auto back = Load(self.string());
  ASSERT_TRUE(back);
  for (const Region& r : cells) ExpectBounds(BoundsOf(*Named(*back, r.item)), want[r.item], r.item);

  Image a, b, c;
  std::string why;
  ASSERT_TRUE(Render(original, renders / "original.png", a, why)) << why;
  ASSERT_TRUE(Render(sibling, renders / "sibling-moved.png", b, why)) << why;
  ASSERT_TRUE(Render(self, renders / "items-moved.png", c, why)) << why;
  // The cells reach 300 px to the right and move by 300, so 600 px of width are needed. The lowest
  // region ends at 205 + 50 = 255. Checked before the pixels are read.
  ASSERT_GE(a.width, 600);
  ASSERT_GE(a.height, 260);
  ASSERT_EQ(b.width, a.width);
  ASSERT_EQ(c.width, a.width);
  for (const Region& r : cells) {
    SCOPED_TRACE(r.item);
    // Three questions for each cell, after a check that it is not blank, since two blank cells
    // would agree without proving anything: is it the same when a neighbour moves, is it the same
    // at its new place, and is the old place empty.
    EXPECT_GT(InkedPixels(a, r), 300) << "the item draws";
    EXPECT_EQ(DifferentPixels(a, b, r, 0, 0), 0) << "a sibling's move changed it";
    EXPECT_EQ(DifferentPixels(a, c, r, 300, 0), 0) << "it did not move as a whole";
    EXPECT_EQ(InkedPixels(c, r), 0) << "something stayed behind";
  }
  // The sibling itself moved, filter and all.
  const Region mover{"mover", 0, 205, 60, 50};
  EXPECT_EQ(DifferentPixels(a, b, mover, 100, 0), 0);
  EXPECT_EQ(InkedPixels(b, mover), 0);
}

// The colour at the middle of a cell of 60 x 60 px whose top-left corner is (x, y).
std::array<int, 3> ColourAt(const Image& a, int x, int y) {
  // Taken 30 px in from both edges of the square, far from the antialiasing at its border.
  const unsigned char* p = a.At(x + 30, y + 30);
  return {p[0], p[1], p[2]};
}

TEST_F(SvgSource, AMovedOriginalLeavesItsCloneAndDeletedItemsLeaveWhatOthersUse) {
  // A square and its <use> clone; a group that holds a gradient the rectangle beside it is
  // filled with; a square only a <use> elsewhere shows the user.
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"\n"
      "     width=\"400\" height=\"200\" viewBox=\"0 0 400 200\">\n"
      "  <rect id=\"dot\" x=\"20\" y=\"20\" width=\"60\" height=\"60\" fill=\"#c00000\"/>\n"
      "  <use id=\"copy\" xlink:href=\"#dot\" x=\"200\"/>\n"
      "  <g id=\"holder\">\n"
      "    <linearGradient id=\"blue\"><stop offset=\"0\" stop-color=\"#0000c0\"/></linearGradient>\n"
      "    <rect id=\"inner\" x=\"20\" y=\"120\" width=\"60\" height=\"60\" fill=\"#00c000\"/>\n"
      "  </g>\n"
      "  <rect id=\"painted\" x=\"120\" y=\"120\" width=\"60\" height=\"60\" fill=\"url(#blue)\"/>\n"
      "  <path id=\"shown\" d=\"M320 120 h60 v60 h-60 z\" fill=\"#c0c000\"/>\n"
      "  <use id=\"echo\" xlink:href=\"#shown\" x=\"-100\"/>\n"
      "</svg>\n";
  const fs::path renders = fs::path(RALO_RENDERS) / "svg-source";
  fs::create_directories(renders);
  const fs::path original = renders / "clones.svg", edited = renders / "clones-edited.svg";
  std::ofstream(original, std::ios::binary) << svg;
  auto doc = Load(original.string());
  ASSERT_TRUE(doc);
  // The clone refers to the square and would follow it if the transform were simply put on the
  // square. The clone has to stay where it was.
  host::TranslateItem(Find(*doc, "dot"), 75, 0);  // 100 px to the right
  // Both removed items are still needed by others: the group holds the gradient that fills another
  // rectangle, and the path is what a <use> shows. They must stop being drawn while what refers to
  // them keeps working.
  for (const char* gone : {"holder", "shown"}) doc->Remove(&Find(*doc, gone));
  std::string error;
  ASSERT_TRUE(SaveSvg(*doc, edited.string(), error)) << error;

  // The model reads back what the browser draws.
  auto back = Load(edited.string());
  ASSERT_TRUE(back);
  // The expected extents come from the original file loaded again, since doc has been changed. The
  // temporary document lives to the end of the whole statement, so the item taken from it can be
  // used within it.
  ExpectBounds(BoundsOf(*Named(*back, "dot")), Moved(BoundsOf(*Named(*Load(original.string()), "dot")), 75, 0), "dot");
  ExpectBounds(BoundsOf(*Named(*back, "copy")), BoundsOf(*Named(*Load(original.string()), "copy")), "copy");
  EXPECT_FALSE(Named(*back, "inner"));
  EXPECT_FALSE(Named(*back, "shown")) << "kept for its clone, but not drawn itself";

  Image a, b;
  std::string why;
  ASSERT_TRUE(render::RenderSvg(original, renders / "clones.png", 400, 200, 1, a, why)) << why;
  ASSERT_TRUE(render::RenderSvg(edited, renders / "clones-edited.png", 400, 200, 1, b, why)) << why;
  using C = std::array<int, 3>;
  // The colours of the drawing as numbers: hexadecimal c0 is 192.
  const C white{255, 255, 255}, red{192, 0, 0}, green{0, 192, 0}, blue{0, 0, 192}, yellow{192, 192, 0};
  struct Cell {
    const char* what;
    int x, y;
    C before, after;
  };
  // The square goes from x 20 to 20 + 100 = 120. The clone of the path is at 320 - 100 = 220. The
  // second picture must show white exactly where something moved away or was deleted.
  for (const Cell& c : {Cell{"where the square was", 20, 20, red, white}, Cell{"where it went", 120, 20, white, red},
                        Cell{"its clone", 220, 20, red, red}, Cell{"the deleted group", 20, 120, green, white},
                        Cell{"the rectangle its gradient fills", 120, 120, blue, blue},
                        Cell{"the clone of the deleted square", 220, 120, yellow, yellow},
                        Cell{"the deleted square", 320, 120, yellow, white}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ColourAt(a, c.x, c.y), c.before);
    EXPECT_EQ(ColourAt(b, c.x, c.y), c.after);
  }
}

TEST_F(SvgSource, AMovedNestedViewportAndAMovedCloneOriginalAnswerToTheirNames) {
  const std::string in = (dir / "in.svg").string();
  std::ofstream(in, std::ios::binary)
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
         " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"200\" height=\"100\">\n"
         "  <svg id=\"inner\" x=\"10\" y=\"10\" width=\"50\" height=\"50\" viewBox=\"0 0 10 10\"><rect width=\"10\""
         " height=\"10\"/></svg>\n"
         "  <rect id=\"master\" inkscape:label=\"Master\" x=\"100\" width=\"10\" height=\"10\"/>\n"
         "  <use xlink:href=\"#master\" y=\"50\"/>\n"
         "</svg>\n";
  auto doc = Load(in);
  ASSERT_TRUE(doc);
  std::string error;
  // 15 points are 20 px, and -15 is downwards, so both groups carry translate(20 20).
  for (const char* name : {"inner", "Master"}) host::TranslateItem(Find(*doc, name), 15, -15);
  const std::string out = Save(*doc, "out.svg");
  const std::string written = Bytes(out);
  // The group takes over the id of the nested viewport, so a search for that id finds what moves.
  // For the rectangle it takes the label and leaves the id inside, because the <use> refers to
  // that id and has to keep showing the rectangle without the move.
  EXPECT_NE(written.find("<g id=\"inner\" transform=\"translate(20 20)\"><svg x=\"10\""), std::string::npos) << written;
  EXPECT_NE(written.find("<g inkscape:label=\"Master\" transform=\"translate(20 20)\"><rect id=\"master\""),
            std::string::npos)
      << written;
  auto back = Load(out);
  ASSERT_TRUE(back);
  // The tools select top-level items by id, or by name.
  EXPECT_TRUE(host::svg::Select(*back, "inner", error)) << error;
  ASSERT_TRUE(Named(*back, "Master"));
  // What answers to the name is the group, so a further move in the editor would act on the group
  // as well.
  EXPECT_EQ(Named(*back, "Master")->type, host::kGroup);
}

TEST_F(SvgSource, AResizedPathKeepsItsStrokeAndAResizedGroupItsTransform) {
  const std::string in = (dir / "in.svg").string();
  std::ofstream(in, std::ios::binary)
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">\n"
         "  <path id=\"bar\" d=\"M10 10 L50 10 L50 30 Z\" transform=\"translate(5 5)\" fill=\"none\" stroke=\"#000\""
         " stroke-width=\"4\"/>\n"
         "  <g id=\"set\"><rect x=\"100\" y=\"10\" width=\"20\" height=\"20\" stroke=\"#000\" stroke-width=\"2\"/></g>\n"
         "</svg>\n";
  host::Editor editor;
  editor.document = Load(in);
  ASSERT_TRUE(editor.document);
  std::string error;
  ASSERT_TRUE(host::svg::Select(*editor.document, "bar,set", error)) << error;
  std::vector<Bounds> was;
  for (size_t i = 0; i < 2; ++i) {
    was.push_back(BoundsOf(*editor.document->selection[i]));
    ObjectRef item = Selected(editor, i);
    // The path is 40 units wide and becomes 80, from 10 to 90 in its own coordinates. The group is
    // 20 wide and gets matrix(2 0 0 1 -100 0), which keeps the left edge, 2 * 100 - 100 = 100, and
    // takes the right one from 120 to 2 * 120 - 100 = 140.
    item->Put("Width", 2 * (was[i].right - was[i].left));
  }
  const std::string out = Save(*editor.document, "resized.svg");
  const LineDiff d = DiffLines(Bytes(in), Bytes(out));
  // One changed line for the path and one for the group, in the order of the file. The checks
  // below go by that order.
  ASSERT_EQ(d.added.size(), 2u) << Joined(d.added);
  // The path: new data in its own user space, its transform and stroke width as they were.
  EXPECT_EQ(d.added[0],
            "  <path id=\"bar\" d=\"M10 10 L90 10 L90 30 L10 10 Z\" transform=\"translate(5 5)\" fill=\"none\""
            " stroke=\"#000\" stroke-width=\"4\"/>\n");
  // The group: a scaling transform (what is inside draws twice as wide, strokes included).
  EXPECT_EQ(d.added[1].rfind("  <g id=\"set\" transform=\"matrix(2 0 0 1 -100 0)\">", 0), 0u) << d.added[1];
  auto back = Load(out);
  ASSERT_TRUE(back);
  for (size_t i = 0; i < 2; ++i) {
    const Item& it = *Named(*back, i == 0 ? "bar" : "set");
    // The heights were not set, so top and bottom are as before and the right edge alone has
    // moved.
    ExpectBounds(BoundsOf(it), {was[i].left, was[i].top, was[i].left + 2 * (was[i].right - was[i].left), was[i].bottom},
                 it.name);
  }
  EXPECT_NEAR(Named(*back, "bar")->strokeWidth, 3, 1e-9);  // 4 px
}

TEST_F(SvgSource, AStrokeWidthSetOnALoadedItemIsWrittenInItsOwnUserSpace) {
  // A path drawn at half size: a stroke of 3 pt is 8 of its own units (of 0.75 pt / 2).
  const std::string in = (dir / "in.svg").string();
  std::ofstream(in, std::ios::binary)
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">\n"
         "  <path id=\"line\" d=\"M10 10 L50 10\" transform=\"scale(0.5)\" stroke=\"#000\" stroke-width=\"2\"/>\n"
         "</svg>\n";
  host::Editor editor;
  editor.document = Load(in);
  std::string error;
  ASSERT_TRUE(host::svg::Select(*editor.document, "line", error)) << error;
  // One unit of this path is 0.75 * 0.5 = 0.375 points, so 3 points are written as 3 / 0.375 = 8.
  Selected(editor, 0)->Put("StrokeWidth", 3.0);
  const std::string out = Save(*editor.document, "out.svg");
  const LineDiff d = DiffLines(Bytes(in), Bytes(out));
  ASSERT_EQ(d.added.size(), 1u);
  // The new width goes into the style and the old stroke-width attribute is gone, so the element
  // does not state two widths. The data and the transform are untouched.
  EXPECT_EQ(d.added[0], "  <path id=\"line\" d=\"M10 10 L50 10\" transform=\"scale(0.5)\" stroke=\"#000\" style=\"stroke-width:8\"/>\n");
  auto back = Load(out);
  ASSERT_TRUE(back);
  // Reading multiplies by the same scale again: 8 * 0.375 = 3.
  EXPECT_NEAR(Named(*back, "line")->strokeWidth, 3, 1e-9);
}

TEST_F(SvgSource, AReplaceCopyLooksLikeItsMasterWhereverItLands) {
  // The master's paint comes from its layer's style and from a rule for its id; the shapes to
  // replace are in another layer.
  const std::string in = (dir / "in.svg").string();
  std::ofstream(in, std::ios::binary)
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""
         " width=\"300\" height=\"100\" viewBox=\"0 0 300 100\">\n"
         "  <style>#master { stroke: #0000ff }</style>\n"
         "  <g inkscape:groupmode=\"layer\" inkscape:label=\"Masters\" style=\"fill:#00a000\">\n"
         "    <rect id=\"master\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" stroke-width=\"3\"/>\n"
         "  </g>\n"
         "  <g inkscape:groupmode=\"layer\" inkscape:label=\"Shapes\">\n"
         "    <circle id=\"a\" cx=\"150\" cy=\"50\" r=\"5\"/>\n"
         "    <circle id=\"b\" cx=\"250\" cy=\"50\" r=\"5\"/>\n"
         "  </g>\n"
         "</svg>\n";
  cli::Options o;
  o.root = (dir / "root").string();
  o.doc = in;
  o.tool = "replace";
  o.select = "master";
  o.presses = {"SpeedButton2", "SpeedButton3"};
  // The circles are selected for the second press, after the master has been used for the first.
  o.reselects = {{1, "a,b"}};
  o.out = (dir / "out.svg").string();
  std::ostringstream out, err;
  ASSERT_EQ(cli::Run(o, out, err), 0) << err.str() << out.str();
  auto before = Load(in), back = Load(o.out);
  ASSERT_TRUE(back);
  const Item& master = *Named(*before, "master");
  size_t copies = 0;
  for (const Item* it : AllItems(*back)) {
    // Both circles are replaced, so the paths other than the master are the copies.
    if (it->type != host::kPath || it->name == "master") continue;
    ++copies;
    SCOPED_TRACE(it->name);
    // A copy in the other layer inherits nothing from the master's layer, and with an id of its
    // own it is not met by the rule for #master. It matches only if the paint itself was carried
    // over.
    EXPECT_EQ(it->fill, master.fill);
    EXPECT_EQ(it->stroke, master.stroke);
    EXPECT_NEAR(it->strokeWidth, master.strokeWidth, 1e-9);
  }
  EXPECT_EQ(copies, 2u) << Bytes(o.out);
  // Makes sure that the master was read with the fill of its layer, 00a000 or green 160, and the
  // stroke of the style rule. Otherwise copies and master could agree on default colours.
  EXPECT_EQ(master.fill, host::Color::Rgb(0, 160, 0));
  EXPECT_EQ(master.stroke, host::Color::Rgb(0, 0, 255));
}

}  // namespace

namespace {

// Every id of the file, in document order.
std::vector<std::string> IdsOf(const std::string& path) {
  std::vector<std::string> ids;
  pugi::xml_document d = ParseXml(path);
  // Includes ids of elements that are no items, such as gradients and symbols, so the test below
  // also covers names that cannot be selected.
  for (pugi::xpath_node n : d.select_nodes("//*[@id]")) ids.push_back(n.node().attribute("id").value());
  return ids;
}

}  // namespace

// A file opened only to be measured keeps none of its text, but it reads as the same document,
// every id selects what it selects in a document opened to be edited, and written after all it
// comes out whole and reads back the same.
TEST_F(SvgSource, ADocumentOpenedOnlyToBeMeasuredReadsAndSelectsAsOneOpenedToBeEdited) {
  for (const std::string& name : LoadableFixtures()) {
    SCOPED_TRACE(name);
    const std::string path = FixturePath(name);
    std::string error;
    // The same file is loaded for both uses, and from here on the two documents get the same
    // calls, so their dumps must stay equal at each step.
    auto edited = LoadSvg(path, error, host::svg::SvgUse::Edit);
    ASSERT_TRUE(edited) << error;
    auto measured = LoadSvg(path, error, host::svg::SvgUse::Measure);
    ASSERT_TRUE(measured) << error;
    EXPECT_EQ(host::DumpDocument(measured.get()), host::DumpDocument(edited.get()));
    for (const std::string& id : IdsOf(path)) {
      std::string whyEdited, whyMeasured;
      // A refusal is a valid answer, as long as both documents give it. The dumps are compared
      // after each attempt, so a selection that one of them changed differently is seen at once.
      const bool inEdited = host::svg::Select(*edited, id, whyEdited);
      EXPECT_EQ(host::svg::Select(*measured, id, whyMeasured), inEdited) << id;
      EXPECT_EQ(host::DumpDocument(measured.get()), host::DumpDocument(edited.get())) << id;
    }
    std::string bytes;
    // Writing works from the measured document as well, although it was not opened for that. The
    // result goes to a string first, then to a file that the loader can read.
    ASSERT_TRUE(host::svg::WriteSvg(*measured, bytes, error)) << error;
    const std::string again = (fs::temp_directory_path() / ("ralo-measured-" + std::to_string(::getpid()) + ".svg")).string();
    std::ofstream(again, std::ios::binary) << bytes;
    auto back = LoadSvg(again, error);
    // Removed before the result is checked, so a failed check does not leave the file behind. The
    // next fixture uses the same name again.
    fs::remove(again);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->layers.size(), measured->layers.size());
  }
}
