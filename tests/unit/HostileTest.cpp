// Regression tests of what a hostile run of the CLI found: strange bytes, strange numbers, strange
// files and options. Each test carries its input, small ones as fixtures, large ones made here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "Automation.h"
#include "Document.h"
#include "illustrator/Members.h"
#include "Session.h"
#include "SvgImport.h"
#include "TestSupport.h"
#include "platform/headless/FileWrite.h"
#include "tools/measure/CostProcedures.h"
#include "base/Utf8.h"

namespace fs = std::filesystem;

namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

class HostileCli : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("ralo-hostile-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  int Run(cli::Options o) {
    if (o.root.empty()) o.root = (root / "ralo").string();
    out.str("");
    err.str("");
    return cli::Run(o, out, err);
  }
  std::string WriteSvg(const std::string& name, const std::string& body) {
    const fs::path p = root / name;
    std::ofstream(p, std::ios::binary) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                                       << body << "</svg>";
    return p.string();
  }
  std::string Log() { return Slurp(root / "ralo" / "log.txt"); }
  fs::path root;
  std::ostringstream out, err;
};

// ---------------------------------------------------------------------------------------------
// Names with bytes that are not UTF-8

TEST(ValidUtf8, EachIllFormedSubpartBecomesOneReplacementCharacter) {
  struct Case {
    const char* why;
    std::string in, want;
  } cases[] = {
      {"plain and well-formed text stays", "ab \xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", "ab \xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"},
      {"stray bytes and a cut sequence", "r\xFF\xFE\xC3", "r" + R + R + R},
      {"an encoded lone surrogate", "a\xED\xA0\x80" "b", "a" + R + R + R + "b"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"an overlong slash", "\xC0\xAF", R + R},
      {"a sequence cut by the next character", "\xE2\x82x", R + "x"},
      {"a sequence cut by the end", "ok\xF0\x9F\x98", "ok" + R},
  };
  for (const auto& c : cases) EXPECT_EQ(base::ValidUtf8(c.in), c.want) << c.why;
}

TEST_F(HostileCli, JsonOfNamesWithBadBytesIsValidUtf8) {
  cli::Options o;
  o.doc = std::string(RALO_FIXTURES) + "/svg/bad-utf8-names.svg";
  o.tool = "collect";
  o.json = true;
  ASSERT_EQ(Run(o), 0) << err.str();
  const std::string j = out.str();
  EXPECT_NE(j.find("\"Name\": \"r" + R + R + R + "\""), std::string::npos) << j;
  EXPECT_NE(j.find("\"Name\": \"a" + R + R + R + "b\""), std::string::npos) << j;
  EXPECT_NE(j.find("\"Name\": \"x" + R + R + R + "y" + R + R + R + R + "z\""), std::string::npos) << j;
  EXPECT_EQ(base::ValidUtf8(j), j);
  EXPECT_EQ(j.find('\xFF'), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Writes through links, into FIFOs, and writes that fail

TEST_F(HostileCli, WritesFollowLinksAndKeepThem) {
  fs::create_directories(root / "real");
  std::ofstream(root / "real" / "a.ini") << "old";
  fs::create_symlink("real/a.ini", root / "link1");  // relative to its folder
  fs::create_symlink(root / "link1", root / "link2");  // a chain
  ASSERT_TRUE(headless::WriteWholeFile((root / "link2").string(), "new"));
  EXPECT_TRUE(fs::is_symlink(root / "link1"));
  EXPECT_TRUE(fs::is_symlink(root / "link2"));
  EXPECT_EQ(Slurp(root / "real" / "a.ini"), "new");
  EXPECT_EQ(headless::FinalTarget((root / "link2").string()), (root / "link1").parent_path() / "real/a.ini");

  fs::create_symlink("loop-b", root / "loop-a");
  fs::create_symlink("loop-a", root / "loop-b");
  EXPECT_FALSE(headless::WriteWholeFile((root / "loop-a").string(), "x"));
  EXPECT_TRUE(fs::is_symlink(root / "loop-a"));

  // --out of the CLI: the document goes to the link's target, the link stays.
  std::ofstream(root / "real" / "doc.svg") << "old";
  fs::create_symlink("real/doc.svg", root / "out.svg");
  std::ofstream(root / "in.svg") << "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>";
  cli::Options o;
  o.doc = (root / "in.svg").string();
  o.tool = "about";
  o.out = (root / "out.svg").string();
  ASSERT_EQ(Run(o), 0) << err.str();
  EXPECT_TRUE(fs::is_symlink(root / "out.svg"));
  EXPECT_NE(Slurp(root / "real" / "doc.svg").find("<svg"), std::string::npos);
}

TEST_F(HostileCli, AFifoIsWrittenInPlaceAndOneWithoutAReaderIsRefusedAtOnce) {
  const fs::path fifo = root / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(headless::WriteWholeFile(fifo.string(), "nobody listens"));
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::ofstream(root / "in.svg") << "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>";
  cli::Options o;
  o.doc = (root / "in.svg").string();
  o.tool = "about";
  o.out = fifo.string();
  EXPECT_EQ(Run(o), 0) << err.str();
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  std::string got(4096, '\0');
  const ssize_t n = ::read(reader, got.data(), got.size());
  ::close(reader);
  ASSERT_GT(n, 0);
  EXPECT_EQ(got.rfind("<?xml", 0), 0u);
}

TEST_F(HostileCli, SettingsOrACsvThatCannotBeWrittenExitOne) {
  // The settings file is a folder, so nothing can replace it (whoever runs the test).
  fs::create_directories(root / "ralo" / "ini" / "AI" / "Length" / "Config.ini");
  cli::Options o;
  o.doc = WriteSvg("line.svg", "<path id=\"p\" d=\"M0 0 H10\"/>");
  o.tool = "length";
  o.presses = {"OKButton"};
  EXPECT_EQ(Run(o), 1);
  EXPECT_NE(err.str().find("could not write"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("Config.ini"), std::string::npos) << err.str();

  o.tool = "cost";
  o.presses = {"qwer1"};
  fs::create_directories(root / "rows.csv");
  o.saveAs = (root / "rows.csv").string();
  EXPECT_EQ(Run(o), 1);
  EXPECT_NE(out.str().find("Cannot write the file"), std::string::npos) << out.str();
  EXPECT_NE(err.str().find("rows.csv"), std::string::npos) << err.str();

  fs::remove(root / "rows.csv");
  EXPECT_EQ(Run(o), 0) << err.str();
  EXPECT_TRUE(fs::is_regular_file(root / "rows.csv"));
}

// ---------------------------------------------------------------------------------------------
// Documents that are not files, or too large

TEST_F(HostileCli, OnlyRegularFilesUpToTheCapAreRead) {
  const fs::path fifo = root / "doc-pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A sparse file one byte past the cap: refused from its size, never read.
  const fs::path big = root / "big.svg";
  { std::ofstream(big) << "<svg"; }
  fs::resize_file(big, host::svg::kMaxDocumentBytes + 1);
  struct Case {
    std::string doc, reason;
  } cases[] = {
      {"/dev/zero", "not a regular file"},
      {fifo.string(), "not a regular file"},
      {root.string(), "not a regular file"},
      {big.string(), "too large to load"},
  };
  for (const auto& c : cases) {
    cli::Options o;
    o.doc = c.doc;
    o.tool = "length";
    EXPECT_EQ(Run(o), 2) << c.doc;
    EXPECT_NE(err.str().find(c.reason), std::string::npos) << c.doc << ": " << err.str();
  }
}

// ---------------------------------------------------------------------------------------------
// Options

TEST_F(HostileCli, ADecimalSeparatorThatCanBePartOfANumberIsRefused) {
  for (const char* sep : {"1", "0", "-", "+", "e", "E", " "}) {
    cli::Options o;
    o.tool = "about";
    o.decimal = sep;
    EXPECT_EQ(Run(o), 2) << "'" << sep << "'";
    EXPECT_NE(err.str().find("--decimal"), std::string::npos) << err.str();
  }
  cli::Options o;
  o.doc = WriteSvg("line.svg", "<path id=\"p\" d=\"M0 0 H100\"/>");
  o.tool = "length";
  o.decimal = ",";
  ASSERT_EQ(Run(o), 0) << err.str();
  EXPECT_NE(out.str().find("26,4583"), std::string::npos) << out.str();
}

// ---------------------------------------------------------------------------------------------
// Numbers at the ends of the double range

TEST_F(HostileCli, CoordinatesNearTheLargestDoubleAreMeasuredQuicklyAndNeverShownAsNotANumber) {
  std::string d = "M -1.7e308 0";
  for (int i = 0; i < 2000; ++i) d += " C 1.7e308 0 -1.7e308 0 1.7e308 1";
  cli::Options o;
  o.doc = WriteSvg("huge.svg", "<path id=\"p\" d=\"" + d + "\"/><path id=\"q\" d=\"M0 0 H10\"/>");
  o.json = true;
  o.select = "p";
  const auto start = std::chrono::steady_clock::now();
  for (const char* tool : {"length", "area", "cost"}) {
    o.tool = tool;
    EXPECT_EQ(Run(o), 0) << tool << ": " << err.str();
    for (const char* bad : {"NAN", "nan", "INF", "null"})
      EXPECT_EQ(out.str().find(bad), std::string::npos) << tool << " shows " << bad << ": " << out.str();
  }
  // Each cubic took 38 ms when the length's integration ran to its depth limit on them.
  EXPECT_LT(Seconds(start), 30.0);
  EXPECT_NE(Log().find("a length is not a finite number; counted as 0"), std::string::npos) << Log();
  EXPECT_NE(Log().find("Collection: Width of an item is not a finite number"), std::string::npos) << Log();

  // Beside a path that measures, the length shown is that path's.
  o.select = "p,q";
  o.tool = "length";
  o.json = false;
  ASSERT_EQ(Run(o), 0) << err.str();
  EXPECT_NE(out.str().find("RaloNumericEdit1 (TRaloNumericEdit): 2.6458 "), std::string::npos) << out.str();

  // The exact length of such a path is bounded work in the editor too.
  std::string why;
  auto doc = host::svg::LoadSvg(o.doc, why);
  ASSERT_TRUE(doc) << why;
  const auto t = std::chrono::steady_clock::now();
  EXPECT_FALSE(std::isfinite(host::PathLength(*doc->layers[0].items[0])));
  EXPECT_LT(Seconds(t), 10.0);
}

TEST(HostileArcs, RadiiFarBeyondTheChordMeasureAsTheChord) {
  const fs::path file = fs::temp_directory_path() / ("ralo-arcs-" + std::to_string(::getpid()) + ".svg");
  struct Case {
    const char* radius;
    const char* flags;
    double mm;      // expected length
    double within;  // relative
  } cases[] = {
      {"1e78", "0 0 1", 3.7417733837788, 1e-9},  {"1e100", "0 0 1", 3.7417733837788, 1e-9},
      {"1e153", "0 0 1", 3.7417733837788, 1e-9}, {"1e154", "0 0 1", 3.7417733837788, 1e-9},
      {"1e200", "0 0 0", 3.7417733837788, 1e-9}, {"1e307", "0 0 1", 3.7417733837788, 1e-9},
      // a half circle of radius 7.07 px (cubics are 0.03% longer than the circle)
      {"7.0710678118654755", "0 0 1", 3.7417733837788 * M_PI / 2, 1e-3},
      // the large arc of a huge circle: its whole circumference
      {"1e100", "0 1 1", 2 * M_PI * 1e100 * 25.4 / 96, 1e-3},
  };
  for (const auto& c : cases) {
    std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><path d=\"M 0 0 A "
                        << c.radius << " " << c.radius << " " << c.flags << " 10 10\"/></svg>";
    std::string why;
    auto doc = host::svg::LoadSvg(file.string(), why);
    ASSERT_TRUE(doc) << why;
    ASSERT_EQ(doc->layers[0].items.size(), 1u) << c.radius << " " << c.flags << ": the arc was dropped";
    const double mm = host::PathLength(*doc->layers[0].items[0]) * 25.4 / 72;
    EXPECT_NEAR(mm, c.mm, c.mm * c.within) << c.radius << " " << c.flags;
  }
  fs::remove(file);
}

// ---------------------------------------------------------------------------------------------
// Work that grew faster than the document

TEST_F(HostileCli, AClassAttributeOfManyTokensIsMatchedInLinearTime) {
  std::string same, distinct;
  for (int i = 0; i < 20000; ++i) same += "a ", distinct += "c" + std::to_string(i) + " ";
  const std::string sheet = "<style>.a{fill:#ff0000} .c19999.c3{fill:#0000ff} .c3.nothere{fill:#00ff00}</style>";
  cli::Options o;
  o.doc = WriteSvg("classes.svg", sheet + "<rect id=\"same\" class=\"" + same + "\" width=\"10\" height=\"10\"/>" +
                                      "<rect id=\"distinct\" class=\"" + distinct + "\" width=\"10\" height=\"10\"/>");
  o.tool = "collect";
  o.json = true;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run(o), 0) << err.str();
  EXPECT_LT(Seconds(start), 10.0);  // 38 s for the first rectangle alone when it was quadratic
  EXPECT_NE(out.str().find("\"Color\": 255"), std::string::npos) << "red from .a";
  EXPECT_NE(out.str().find("\"Color\": 16711680"), std::string::npos) << "blue from .c19999.c3";
}

TEST_F(HostileCli, UsesOfUsesOfALargePathStopAtTheBudgetWithAReason) {
  // 2,000 points shown 10 times per level over 6 levels: 2 billion points; the file is 17 KB.
  std::string body = "<defs><path id=\"l0\" d=\"M0 0";
  for (int i = 1; i < 2000; ++i) body += " L" + std::to_string(i) + " " + std::to_string(i * 7 % 13);
  body += "\"/>";
  for (int level = 1; level <= 6; ++level) {
    body += "<g id=\"l" + std::to_string(level) + "\">";
    for (int i = 0; i < 10; ++i)
      body += "<use href=\"#l" + std::to_string(level - 1) + "\" x=\"" + std::to_string(i) + "\"/>";
    body += "</g>";
  }
  cli::Options o;
  o.doc = WriteSvg("uses.svg", body + "</defs><use id=\"top\" href=\"#l6\"/>");
  o.tool = "length";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(o), 2);
  EXPECT_LT(Seconds(start), 30.0);  // 75 s when every copy was parsed and built
  EXPECT_NE(err.str().find("<use> elements show more than 10000000 path points"), std::string::npos) << err.str();

  // Two levels (200,000 points) are well within it, and measured as before: one other item.
  o.doc = WriteSvg("uses2.svg", body + "</defs><use id=\"top\" href=\"#l2\"/>");
  o.tool = "collect";
  o.json = true;
  ASSERT_EQ(Run(o), 0) << err.str();
  EXPECT_NE(out.str().find("\"NotCurves\": 1"), std::string::npos) << out.str();
}

// Item(i) of a collection finds its item without copying the list, and still finds the right one
// after the list changed under it.
TEST(HostileCollections, ItemAccessFollowsRemovalsAndAdditions) {
  host::Editor editor;
  editor.document = std::make_unique<host::Document>();
  auto& items = editor.document->layers[0].items;
  auto a = host::Item::Path({host::PathPoint::Corner(0, 0)}, false);
  auto b = host::Item::Path({host::PathPoint::Corner(1, 1)}, false);
  items = {a, host::Item::Other(host::kText, 0, 0, 1, 1), b};
  a->name = "a", b->name = "b";
  illustrator::ObjectRef app = host::MakeApplication(editor);
  illustrator::ObjectRef paths =
      app->Get(illustrator::dispid::ActiveDocument).AsObject()->Get(illustrator::dispid::ActiveLayer).AsObject()->Get(
          illustrator::dispid::PathItems).AsObject();
  auto nameAt = [&](int i) { return paths->Call("Item", {illustrator::Variant(i)}).AsObject()->Get("Name").AsString(); };
  EXPECT_EQ(paths->Get("count").AsInt(), 2);
  EXPECT_EQ(nameAt(2), "b");
  // The same size after a removal and an addition: the positions known before no longer hold.
  editor.document->Remove(a.get());
  paths->Call("Add").AsObject()->Put("Name", illustrator::Variant(std::string("c")));
  EXPECT_EQ(items.size(), 3u);
  EXPECT_EQ(paths->Get("count").AsInt(), 2);
  EXPECT_EQ(nameAt(1), "b");
  EXPECT_EQ(nameAt(2), "c");
  EXPECT_THROW(nameAt(3), illustrator::AutomationError);
  EXPECT_THROW(nameAt(0), illustrator::AutomationError);
}

// The cost rows sorted by name come in the order the former bubble sort gave: by UTF-16 code
// units, equal names in their order.
TEST(HostileCost, SortedRowsKeepTheOrderOfTheSwapSortOverUtf16) {
  std::mt19937 rng(12);
  const std::vector<std::string> pieces = {"a", "B", "b", "\xC3\xA9", "\xEF\xBD\xA1" /* U+FF61 */,
                                           "\xF0\x90\x80\x80" /* U+10000 */, "1", ""};
  tools::TCostData d;
  d.Count = 600;
  d.Item.assign(601, {});
  for (int k = 1; k <= d.Count; ++k) {
    std::string name;
    for (int n = static_cast<int>(rng() % 4); n >= 0; --n) name += pieces[rng() % pieces.size()];
    d.Item[static_cast<size_t>(k)].Name = name;
    d.Item[static_cast<size_t>(k)].Width = k;  // tells equal names apart
  }
  tools::TParameters p;
  p.SortByColor = true;
  std::vector<int> want(601);
  for (int k = 0; k <= d.Count; ++k) want[static_cast<size_t>(k)] = k;
  for (int pass = 0; pass < d.Count; ++pass)
    for (int i = 2; i <= d.Count; ++i)
      if (tools::CompareNames(d.Item[static_cast<size_t>(want[i - 1])].Name, d.Item[static_cast<size_t>(want[i])].Name) == 2)
        std::swap(want[static_cast<size_t>(i - 1)], want[static_cast<size_t>(i)]);
  EXPECT_EQ(tools::RowOrder(d, p), want);
}

}  // namespace
