#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "Session.h"
#include "SvgImport.h"
#include "TestSupport.h"

namespace {

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("ralo-cli-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  int Run(cli::Options o) {
    o.root = root.string();
    out.str("");
    err.str("");
    return cli::Run(o, out, err);
  }
  std::filesystem::path root;
  std::ostringstream out, err;
};

TEST_F(CliTest, AboutPrintsTheWindowAsTextOrJson) {
  cli::Options o;
  o.tool = "about";
  EXPECT_EQ(Run(o), 0);
  EXPECT_NE(out.str().find("window TConfFm \"Ralo\" (modal)"), std::string::npos);
  EXPECT_NE(out.str().find("version: -1.-1.-1.-1"), std::string::npos);
  o.json = true;
  o.presses = {"HelpButton"};
  EXPECT_EQ(Run(o), 0);
  const std::string& j = out.str();
  EXPECT_EQ(j.rfind("{", 0), 0u);
  EXPECT_NE(j.find("\"class\": \"TConfFm\""), std::string::npos);
  EXPECT_NE(j.find("\"modal\": true"), std::string::npos);
  EXPECT_NE(j.find("\"name\": \"HelpButton\""), std::string::npos);
  EXPECT_NE(j.find("\"messages\": [\"https://help.example.com/ralo/starter\"]"), std::string::npos);
  EXPECT_TRUE(err.str().empty());
}

TEST_F(CliTest, BadArgumentsGiveOneLineAndExitCodeTwo) {
  struct Case {
    const char* why;
    cli::Options o;
  };
  std::vector<Case> cases(5);
  cases[0] = {"unknown tool", {}};
  cases[0].o.tool = "bogus";
  cases[1] = {"unknown component", {}};
  cases[1].o.tool = "about";
  cases[1].o.sets = {"Nothing=1"};
  cases[2] = {"set without =", {}};
  cases[2].o.tool = "about";
  cases[2].o.sets = {"Label1"};
  cases[3] = {"press of nothing", {}};
  cases[3].o.tool = "50";
  cases[3].o.presses = {"Nope"};
  cases[4] = {"two-character separator", {}};
  cases[4].o.tool = "about";
  cases[4].o.decimal = ",,";
  for (auto& c : cases) {
    EXPECT_EQ(Run(c.o), 2) << c.why;
    const std::string e = err.str();
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << c.why << ": " << e;
    EXPECT_EQ(e.rfind("ralo: ", 0), 0u) << c.why;
  }
}

TEST_F(CliTest, ToolNamesAndNumbersMapToTheFunctionIdentifiers) {
  EXPECT_EQ(cli::ToolId("length"), 2);
  EXPECT_EQ(cli::ToolId("replace"), 47);
  EXPECT_EQ(cli::ToolId("about"), 50);
  EXPECT_EQ(cli::ToolId("53"), 53);
  EXPECT_EQ(cli::ToolId("-4"), -4);
  EXPECT_FALSE(cli::ToolId("Length").has_value());
  cli::Options o;
  o.tool = "54";  // starts nothing and shows nothing
  EXPECT_EQ(Run(o), 0);
  EXPECT_EQ(out.str(), "");
}

TEST_F(CliTest, TheLanguageFileInTheRootTranslatesWhatIsShown) {
  std::filesystem::create_directories(root / "ini");
  std::ofstream(root / "ini" / "LangAI.ini") << "[TConfFm]\r\n-1=About\r\n";
  cli::Options o;
  o.tool = "about";
  EXPECT_EQ(Run(o), 0);
  EXPECT_NE(out.str().find("window TConfFm \"About\""), std::string::npos);
}

}  // namespace

namespace {

class CliToolsTest : public CliTest {
 protected:
  // An SVG of a 100 x 50 mm rectangle with a 20 x 20 mm hole and a 10 mm line.
  std::string Svg() {
    std::filesystem::create_directories(root);
    const auto path = root / "doc.svg";
    std::ofstream(path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" height=\"100mm\" "
                           "viewBox=\"0 0 200 100\">"
                           "<path id=\"frame\" fill=\"#ff0000\" d=\"M0,0 H100 V50 H0 Z M10,10 H30 V30 H10 Z\"/>"
                           "<path id=\"cut\" fill=\"none\" stroke=\"#0000ff\" d=\"M120,10 H130\"/></svg>";
    return path.string();
  }
};

TEST_F(CliToolsTest, LengthAreaAndCostOnAnSvg) {
  cli::Options o;
  o.doc = Svg();
  o.tool = "length";
  ASSERT_EQ(Run(o), 0) << err.str();
  EXPECT_NE(out.str().find("RaloNumericEdit1 (TRaloNumericEdit): 390.0000"), std::string::npos) << out.str();

  o.tool = "area";
  o.select = "frame";
  ASSERT_EQ(Run(o), 0) << err.str();
  EXPECT_NE(out.str().find("Object Area  0.0046"), std::string::npos) << out.str();

  o.tool = "cost";
  o.select = "all";
  o.json = true;
  o.presses = {"N4"};
  ASSERT_EQ(Run(o), 0) << err.str();
  EXPECT_NE(out.str().find("\"class\": \"TeCostFm\""), std::string::npos);
  EXPECT_NE(out.str().find("\"clipboard\": "), std::string::npos);
}

TEST_F(CliToolsTest, CostExportsTheCsvChosenWithSaveAs) {
  cli::Options o;
  o.doc = Svg();
  o.tool = "cost";
  o.presses = {"qwer1"};
  o.saveAs = (root / "rows").string();
  ASSERT_EQ(Run(o), 0) << err.str();
  std::ifstream in(root / "rows.csv");
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "\xE2\x84\x96;Name;Sheet;Sheet price;Price;Cutting;Mid.;Cutting Price;Price;Common;\r");
  std::string row;
  std::getline(in, row);
  EXPECT_EQ(row.rfind("1;frame;0.05;1000 | New;", 0), 0u) << row;
}

TEST_F(CliToolsTest, SetReachesTheSettingsWindowOpenedByAPress) {
  cli::Options o;
  o.doc = Svg();
  o.tool = "cost";
  o.presses = {"qwe1"};
  o.sets = {"ecUnits=inch"};
  ASSERT_EQ(Run(o), 0) << err.str();
  std::ifstream in(root / "ini" / "AI" / "Cost" / "Config.ini");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ecUnits=1"), std::string::npos) << text;
  EXPECT_NE(out.str().find("Changes will be done after next function launch."), std::string::npos);
  o.sets = {"NoSuchThing=1"};
  EXPECT_EQ(Run(o), 2);
}

TEST_F(CliToolsTest, UnreadableDocumentsAndUnknownIdsAreBadArguments) {
  cli::Options o;
  o.tool = "collect";
  o.doc = (root / "missing.svg").string();
  EXPECT_EQ(Run(o), 2);
  EXPECT_NE(err.str().find("cannot be read"), std::string::npos) << err.str();
  o.doc = Svg();
  o.select = "frame,nothing";
  EXPECT_EQ(Run(o), 2);
  o.select = "cut,frame";
  o.json = true;
  ASSERT_EQ(Run(o), 0);
  EXPECT_NE(out.str().find("\"count\": 2"), std::string::npos);
}

}  // namespace

namespace {

// The JSON number after "automationCalls", or -1.
int AutomationCalls(const std::string& json) {
  const size_t at = json.find("\"automationCalls\": ");
  return at == std::string::npos ? -1 : std::stoi(json.substr(at + 19));
}

TEST_F(CliToolsTest, FailAtMakesOneCallFailAndJsonCountsTheCalls) {
  cli::Options o;
  o.doc = Svg();
  o.tool = "length";
  o.json = true;
  ASSERT_EQ(Run(o), 0) << err.str();
  const int n = AutomationCalls(out.str());
  ASSERT_GT(n, 3) << out.str();
  // The first call is the session check's reading of the active document: no document, so
  // nothing is selected.
  o.failAt = 1;
  ASSERT_EQ(Run(o), 0) << err.str();
  EXPECT_NE(out.str().find("\"messages\": [\"Select objects!\"]"), std::string::npos) << out.str();
  EXPECT_LT(AutomationCalls(out.str()), n);
  // The last call failing still makes every call and ends normally.
  o.failAt = n;
  ASSERT_EQ(Run(o), 0) << err.str();
  EXPECT_EQ(AutomationCalls(out.str()), n);
  o.failAt = n + 1;
  ASSERT_EQ(Run(o), 0) << err.str();
  EXPECT_EQ(AutomationCalls(out.str()), n);
  EXPECT_EQ(out.str().find("Select objects!"), std::string::npos);
  o.failAt = -1;
  EXPECT_EQ(Run(o), 2);
  EXPECT_NE(err.str().find("--fail-at"), std::string::npos);
}

// The drawing tools write what they drew with --out; --cancel draws and saves nothing.
TEST_F(CliToolsTest, DrawingToolsWriteTheirPathsOrNothingOnCancel) {
  struct Case {
    const char* tool;
    const char* select;
    std::vector<std::string> sets;
    std::optional<double> value;
    const char* config;  // the tool's settings file under the root, or null
    size_t added;        // top-level items the tool adds
  };
  const Case cases[] = {
      {"grid", "none", {"GW=10", "GH=20", "GC=3", "GR=2"}, std::nullopt, "ini/AI/Grid/Config.ini", 1},
      {"strips", "none", {"Method=2", "LW=100", "LH=5", "LC=2"}, std::nullopt, "ini/AI/Lapsha/Config.ini", 1},
      {"cropmarks", "frame", {"Method=1"}, std::nullopt, "ini/AI/CropMark/Config.ini", 2},
      {"boundbox", "frame,cut", {}, 5.0, nullptr, 2},
  };
  for (const Case& c : cases)
    for (bool cancel : {false, true}) {
      std::filesystem::remove_all(root);
      cli::Options o;
      o.doc = Svg();
      o.select = c.select;
      o.sets = c.sets;
      o.value = c.value;
      o.cancel = cancel;
      o.out = (root / "out.svg").string();
      o.tool = c.tool;
      ASSERT_EQ(Run(o), 0) << c.tool << ": " << err.str();
      std::string why;
      auto doc = host::svg::LoadSvg(o.out, why);
      ASSERT_TRUE(doc) << why;
      ASSERT_FALSE(doc->layers.empty());
      EXPECT_EQ(doc->layers[0].items.size(), 2 + (cancel ? 0 : c.added)) << c.tool << (cancel ? " cancelled" : "");
      if (c.config) EXPECT_EQ(std::filesystem::exists(root / c.config), !cancel) << c.tool;
    }
}

}  // namespace
