// Huge documents run to the end. The limits are far above what the benchmarks measure
// (bench/HugeDocumentBench.cpp), so they fail only on work that grows faster than the document,
// never on a slow machine.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HugeDocuments.h"
#include "Session.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

class HugeDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("ralo-huge-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  // Runs the tool on the document and returns the seconds it took.
  double Run(const std::string& doc, const std::string& tool) {
    cli::Options o;
    o.root = (root / "ralo").string();
    o.doc = doc;
    o.tool = tool;
    out.str("");
    err.str("");
    const auto start = std::chrono::steady_clock::now();
    code = cli::Run(o, out, err);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // The Area tool in square millimetres.
  void AreaInSquareMillimetres() {
    fs::create_directories(root / "ralo" / "ini" / "AI" / "Scale");
    std::ofstream(root / "ralo" / "ini" / "AI" / "Scale" / "Config.ini") << "[Units]\r\nesUnits=0\r\n";
  }
  // The object area the Area tool shows, or -1.
  double ObjectArea() {
    const std::string s = out.str();
    const size_t at = s.find("Object Area  ");
    return at == std::string::npos ? -1 : std::stod(s.substr(at + 13, s.find('\n', at) - at - 13));
  }
  std::string Shown(const std::string& component) {
    const std::string s = out.str();
    const size_t at = s.find(component + " (TRaloNumericEdit): ");
    if (at == std::string::npos) return {};
    const size_t from = s.find(": ", at) + 2;
    return s.substr(from, s.find(' ', from) - from);
  }
  fs::path root;
  std::ostringstream out, err;
  int code = -1;
};

TEST_F(HugeDocument, SixtyFiveThousandFiveHundredThirtySixSelectedItemsAreMeasured) {
  // Counted in 16 bits, this selection read as none: "Select objects!".
  const std::string doc = huge::WriteItems(root / "items.svg", 65536);
  EXPECT_LT(Run(doc, "length"), 120.0);
  ASSERT_EQ(code, 0) << err.str();
  EXPECT_EQ(out.str().find("Select objects!"), std::string::npos);
  // Each item a 1 x 1 mm square: 4 mm of outline.
  EXPECT_EQ(Shown("RaloNumericEdit1"), "262144.0000") << out.str().substr(0, 400);
}

TEST_F(HugeDocument, AHundredThousandSelectedItemsAndACostTableOfAsManyRows) {
  const std::string doc = huge::WriteItems(root / "items.svg", 100000);
  AreaInSquareMillimetres();
  EXPECT_LT(Run(doc, "area"), 300.0);
  ASSERT_EQ(code, 0) << err.str();
  EXPECT_NEAR(ObjectArea(), 100000, 1) << out.str().substr(0, 400);

  // The rows sorted by their names (the item ids), as the setting asks.
  fs::create_directories(root / "ralo" / "ini" / "AI" / "Cost");
  std::ofstream(root / "ralo" / "ini" / "AI" / "Cost" / "Config.ini") << "[eCOST]\r\necSort=1\r\n";
  // 3 s natively, a minute under the sanitizers; sorted by swaps the rows took 733 s natively.
  EXPECT_LT(Run(doc, "cost"), 400.0);
  ASSERT_EQ(code, 0) << err.str();
  const std::string s = out.str();
  // i0 < i1 < i10 < i100 < i1000 < i10000 < i10001 ... as names sort, not as numbers.
  const size_t first = s.find(" i0 "), second = s.find(" i1 "), third = s.find(" i10 "), last = s.find(" i99999 ");
  ASSERT_NE(first, std::string::npos) << s.substr(0, 2000);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_LT(third, last);
}

TEST_F(HugeDocument, AGroupOfAHundredThousandItems) {
  // Each Item(i) of the group once copied the whole child list: 40,000 items took 40 s.
  const std::string doc = huge::WriteItems(root / "group.svg", 100000, true);
  EXPECT_LT(Run(doc, "length"), 120.0);
  ASSERT_EQ(code, 0) << err.str();
  EXPECT_EQ(Shown("RaloNumericEdit1"), "400000.0000");
}

TEST_F(HugeDocument, OnePathOfAMillionPoints) {
  const std::string doc = huge::WriteWave(root / "wave.svg", 1000000);
  EXPECT_LT(Run(doc, "length"), 240.0);
  ASSERT_EQ(code, 0) << err.str();
  // Three periods of a wave of amplitude 400 mm over 1,000 mm (about 5,000 mm), and the closing
  // line back to the start.
  const double mm = std::stod(Shown("RaloNumericEdit1"));
  EXPECT_GT(mm, 5000);
  EXPECT_LT(mm, 7000);
  EXPECT_LT(Run(doc, "area"), 240.0);
  ASSERT_EQ(code, 0) << err.str();
  EXPECT_NE(out.str().find("Object Area"), std::string::npos);
}

TEST_F(HugeDocument, GroupsNestedAHundredThousandDeep) {
  const std::string doc = huge::WriteNested(root / "nested.svg", 100000);
  AreaInSquareMillimetres();
  EXPECT_LT(Run(doc, "length"), 120.0);
  ASSERT_EQ(code, 0) << err.str();
  EXPECT_EQ(Shown("RaloNumericEdit1"), "8.0000");  // the one 2 x 2 mm square at the bottom
  EXPECT_LT(Run(doc, "area"), 120.0);
  ASSERT_EQ(code, 0) << err.str();
  EXPECT_NEAR(ObjectArea(), 4, 0.001) << out.str();
}

TEST_F(HugeDocument, ACompoundPathOfAHundredThousandSubPaths) {
  const std::string doc = huge::WriteCompound(root / "compound.svg", 100000);
  AreaInSquareMillimetres();
  EXPECT_LT(Run(doc, "area"), 120.0);
  ASSERT_EQ(code, 0) << err.str();
  // 100,000 squares of 0.25 mm^2 side by side, none inside another.
  EXPECT_NEAR(ObjectArea(), 25000, 1) << out.str().substr(0, 400);
  EXPECT_LT(Run(doc, "length"), 120.0);
  ASSERT_EQ(code, 0) << err.str();
  EXPECT_EQ(Shown("RaloNumericEdit1"), "200000.0000");
}

TEST_F(HugeDocument, APriceListOfAHundredThousandSectionsIsSavedInOneWrite) {
  // Saved key by key, the list was rewritten once per key: 20,000 sections took 155 s.
  fs::create_directories(root / "ralo" / "ini" / "AI" / "Cost");
  {
    std::ofstream sheet(root / "ralo" / "ini" / "AI" / "Cost" / "Sheet.ini", std::ios::binary);
    for (int i = 0; i < 100000; ++i) sheet << "[Material " << i << "]\r\ncost = 0." << i % 10 << "5\r\n";
  }
  const std::string doc = huge::WriteItems(root / "one.svg", 1);
  cli::Options o;
  o.root = (root / "ralo").string();
  o.doc = doc;
  o.tool = "cost";
  o.presses = {"qwe1", "Button1"};  // the settings window, then its save
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(cli::Run(o, out, err), 0) << err.str();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 120.0);
  std::ifstream in(root / "ralo" / "ini" / "AI" / "Cost" / "Sheet.ini", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Written anew (the key as the tool writes it), every section kept, in order.
  EXPECT_EQ(text.rfind("[Material 0]\r\nCost=0.05\r\n", 0), 0u) << text.substr(0, 100);
  EXPECT_NE(text.find("[Material 99999]\r\nCost=0.95\r\n"), std::string::npos);
  size_t sections = 0;
  for (size_t at = text.find("\r\n["); at != std::string::npos; at = text.find("\r\n[", at + 1)) ++sections;
  EXPECT_EQ(sections + 1, 100000u);
}

}  // namespace
