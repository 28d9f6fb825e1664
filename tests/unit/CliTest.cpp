#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Document.h"
#include "base/BuildInfo.h"
#include "Session.h"
#include "SvgImport.h"
#include "TestSupport.h"
#include "base/BuildInfo.h"
#include "peers/headless/ScriptedUser.h"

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
  // The version the build carries, as the DLL's resource does on Windows.
  EXPECT_NE(out.str().find("version: " RALO_VERSION "\n"), std::string::npos);
  EXPECT_EQ(out.str().find("-1.-1"), std::string::npos);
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
  EXPECT_FALSE(cli::ToolId("-4").has_value());
  EXPECT_FALSE(cli::ToolId("54").has_value());
  EXPECT_FALSE(cli::ToolId("Length").has_value());
  cli::Options o;
  o.tool = "54";  // no tool has this number
  EXPECT_EQ(Run(o), 2);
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

// Two dialogs of one class shown one after the other are two windows, also when the second one
// is made where the first one's memory was freed.
TEST_F(CliToolsTest, TwoDialogsOfOneClassShownInTurnAreTwoWindows) {
  cli::Options o;
  o.doc = Svg();
  o.tool = "cost";
  o.presses = {"qwe1", "ToolButton4", "ToolButton1"};  // the settings, then Add on each price list
  o.sets = {"Edit1=Oak"};                               // typed into the first Add dialog only
  ASSERT_EQ(Run(o), 0) << err.str();
  std::vector<std::string> windows;
  for (std::istringstream lines(out.str()); std::getline(lines, windows.emplace_back());)
    if (windows.back().rfind("window ", 0) != 0 && windows.back().rfind("  Edit1 ", 0) != 0) windows.pop_back();
  windows.pop_back();
  EXPECT_EQ(windows, (std::vector<std::string>{"window TeCostFm \"Ralo\"", "window TCostConfigFm \"Ralo\" (modal)",
                                               "window TCostAddFm \"Ralo\" (modal)", "  Edit1 (TEdit): Oak",
                                               "window TCostAddFm \"Ralo\" (modal)", "  Edit1 (TEdit): New Position"}))
      << out.str();
  // The same windows as JSON: the closed dialogs as they were last seen, the open window as it is.
  o.json = true;
  ASSERT_EQ(Run(o), 0) << err.str();
  const auto run = nlohmann::json::parse(out.str());
  std::vector<std::string> classes, names;
  for (const auto& w : run["windows"]) {
    classes.push_back(w["class"]);
    for (const auto& c : w["components"])
      if (c["name"] == "Edit1") names.push_back(c["text"]);
  }
  EXPECT_EQ(classes, (std::vector<std::string>{"TeCostFm", "TCostConfigFm", "TCostAddFm", "TCostAddFm"}));
  EXPECT_EQ(names, (std::vector<std::string>{"Oak", "New Position"}));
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

// Items that draw nothing (empty groups, a <use> of nothing or of itself) have no box: collect
// gives null for it, never the empty box's extremes, and the document's box is that of the rest.
TEST_F(CliToolsTest, CollectGivesNoBoxForItemsThatDrawNothing) {
  cli::Options o;
  o.tool = "collect";
  o.doc = std::string(RALO_FIXTURES) + "/svg/boxes/nothing-drawn.svg";
  o.select = "empty,missing,r,self,empties";
  o.json = true;
  ASSERT_EQ(Run(o), 0) << err.str();
  const std::string json = out.str();
  EXPECT_EQ(json.find("e+308"), std::string::npos) << json;
  EXPECT_EQ(json.find("inf"), std::string::npos) << json;
  size_t nulls = 0;
  for (size_t at = json.find("\"BoundBox\": null"); at != std::string::npos; at = json.find("\"BoundBox\": null", at + 1))
    ++nulls;
  EXPECT_EQ(nulls, 4u) << json;
  // The document's box is the rectangle's: 50 ... 90 x 130 ... 150 mm.
  EXPECT_NE(json.find("\n  \"BoundBox\": {\n    \"Left\": 50,\n    \"Right\": 90,\n    \"Bottom\": 130,\n    \"Top\": 150\n"),
            std::string::npos)
      << json;
  o.json = false;
  ASSERT_EQ(Run(o), 0) << err.str();
  EXPECT_NE(out.str().find("box none"), std::string::npos) << out.str();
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
  ASSERT_EQ(Run(o), 1) << err.str();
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

namespace {

// The ralo program itself on an SVG: the editing tools' command lines as a user types them,
// and the document they write back read again.
class CliEditTest : public CliTest {
 protected:
  // Runs the program; returns its exit code, standard output in `printed`.
  int Ralo(const std::string& args) {
    const std::string cmd = std::string(RALO_BIN) + " --root '" + root.string() + "' " + args + " 2>&1";
    printed.clear();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) printed.append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A document in millimetres: R 60 x 40 at (20, 20), M 20 x 30 at (120, 60), the circle "star"
  // of radius 8 at (170, 20), a 10 x 10 at (100, 10), b 20 x 6 at (140, 30); y down, as SVG has it.
  std::string Doc() {
    std::filesystem::create_directories(root);
    const auto path = root / "d.svg";
    std::ofstream(path) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="100mm" viewBox="0 0 200 100">
  <rect id="R" x="20" y="20" width="60" height="40"/>
  <rect id="M" x="120" y="60" width="20" height="30"/>
  <circle id="star" cx="170" cy="20" r="8"/>
  <rect id="a" x="100" y="10" width="10" height="10"/>
  <rect id="b" x="140" y="30" width="20" height="6"/>
</svg>)";
    return path.string();
  }
  // The items of the document written to out.svg, by name, as boxes in millimetres (y down).
  struct Box {
    double left, top, width, height;
  };
  std::vector<std::pair<std::string, Box>> Written() {
    std::string why;
    auto doc = host::svg::LoadSvg((root / "out.svg").string(), why);
    EXPECT_TRUE(doc) << why;
    std::vector<std::pair<std::string, Box>> out;
    if (!doc) return out;
    const double k = 25.4 / 72, pageTop = doc->artboards[0].top;
    for (const auto& layer : doc->layers)
      for (const auto& it : layer.items) {
        host::Bounds b{};
        host::ItemBounds(*it, b);
        out.push_back({it->name, {b.left * k, (pageTop - b.top) * k, (b.right - b.left) * k, (b.top - b.bottom) * k}});
      }
    return out;
  }
  Box Of(const std::string& name) {
    for (auto& [n, b] : Written())
      if (n == name) return b;
    ADD_FAILURE() << "no item " << name << " in " << printed;
    return {};
  }
  std::string printed;
};

TEST_F(CliEditTest, AlignDistributeAndSetSizeWriteTheChangedDocument) {
  const std::string doc = Doc();
  ASSERT_EQ(Ralo("--doc '" + doc + "' --select R,M --press T_PanelSB13 --out '" + (root / "out.svg").string() + "' align"), 0)
      << printed;
  Box m = Of("M");
  EXPECT_NEAR(m.left + m.width / 2, 50, 1e-6) << "M is centred on R";
  EXPECT_NEAR(m.top + m.height / 2, 40, 1e-6);
  EXPECT_NEAR(m.width, 20, 1e-6);

  ASSERT_EQ(Ralo("--doc '" + doc + "' --select R,M,a --set T_PanelDistrOffset=5 --press T_PanelDistrBH --out '" +
                 (root / "out.svg").string() + "' align"),
            0)
      << printed;
  EXPECT_NEAR(Of("M").left, 85, 1e-6);
  EXPECT_NEAR(Of("M").top, 60, 1e-6) << "its own top";
  EXPECT_NEAR(Of("a").left, 110, 1e-6);
  EXPECT_NEAR(Of("R").left, 20, 1e-6);

  ASSERT_EQ(Ralo("--doc '" + doc + "' --select M,R --press T_PanelSetSizeWB --out '" + (root / "out.svg").string() +
                 "' setsize"),
            0)
      << printed;
  EXPECT_NEAR(Of("M").width, 60, 1e-6);
  EXPECT_NEAR(Of("M").height, 30, 1e-6);
  EXPECT_NEAR(Of("M").left, 120, 1e-6);

  // Align with three shapes shows its message, changes nothing and says it did nothing.
  ASSERT_EQ(Ralo("--doc '" + doc + "' --select R,M,a --press T_PanelSB1 --out '" + (root / "out.svg").string() + "' align"), 1);
  EXPECT_NE(printed.find("Select two shapes!"), std::string::npos) << printed;
  EXPECT_NEAR(Of("M").left, 120, 1e-6);
}

// --select again between presses: the master first, then the shapes to replace.
TEST_F(CliEditTest, ReplaceTakesTheSelectionsInTheOrderGiven) {
  const std::string doc = Doc();
  ASSERT_EQ(Ralo("--doc '" + doc + "' --select star --press SpeedButton2 --select a,b,M --press SpeedButton3 --out '" +
                 (root / "out.svg").string() + "' replace"),
            0)
      << printed;
  auto items = Written();
  ASSERT_EQ(items.size(), 5u) << printed;
  std::vector<std::pair<double, double>> centres;
  for (auto& [name, b] : items) {
    // The copies are written with ids of their own, made from the master's.
    const bool copy = name.rfind("star", 0) == 0;
    EXPECT_TRUE(name == "R" || copy) << name;
    if (copy) {
      EXPECT_NEAR(b.width, 16, 1e-6);
      centres.push_back({b.left + b.width / 2, b.top + b.height / 2});
    }
  }
  std::sort(centres.begin(), centres.end());
  const std::vector<std::pair<double, double>> want = {{105, 15}, {130, 75}, {150, 33}, {170, 20}};
  ASSERT_EQ(centres.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(centres[i].first, want[i].first, 1e-6) << i;
    EXPECT_NEAR(centres[i].second, want[i].second, 1e-6) << i;
  }
  // The master set from the first selection only: without the second --select the master alone
  // is selected and nothing is replaced; an unknown id is a bad argument.
  ASSERT_EQ(Ralo("--doc '" + doc + "' --select star --press SpeedButton2 --press SpeedButton3 --out '" +
                 (root / "out.svg").string() + "' replace"),
            0);
  EXPECT_EQ(Written().size(), 5u);
  EXPECT_EQ(Ralo("--doc '" + doc + "' --select star --press SpeedButton2 --select zz --press SpeedButton3 replace"), 2);
  EXPECT_NE(printed.find("--select zz"), std::string::npos) << printed;
}

}  // namespace

namespace {

// What the exit code and the error stream say: 0 done; 1 the tool ended without doing it, with
// its message on the error stream too; 2 a command line that cannot be used, with its reason.
TEST_F(CliEditTest, ExitCodesSayWhatHappened) {
  const std::string doc = "--doc '" + Doc() + "' ";
  std::filesystem::create_directories(root / "empty");
  const std::string out = " '" + (root / "out.svg").string() + "'";
  struct Case {
    std::string args;
    int code;
    const char* says;  // on the error stream (empty: nothing)
  };
  const Case cases[] = {
      {doc + "length", 0, ""},
      {doc + "--select star --press SpeedButton2 --select R --press SpeedButton3 replace", 0, ""},
      {doc + "--select none length", 1, "ralo: Select objects!"},
      {doc + "--select R,M,a --press T_PanelSB1 align", 1, "ralo: Select two shapes!"},
      {doc + "--select R --press SpeedButton3 replace", 1, "ralo: Set master-shape!"},
      // The first automation call fails: the cost window never opens, so its button is not there.
      {doc + "--fail-at 1 --press qwe1 cost", 1, "ralo: --press qwe1: no window of the tool"},
      {doc + "--select none --press ToolButton4 cost", 1, "ralo: Select objects!"},
      // A name no window of the tool has is the command line's fault, whatever the tool did.
      {doc + "--fail-at 1 --press Nope cost", 2, "--press Nope: no window of the tool"},
      {doc + "--select none --set Nope=1 length", 2, "--set Nope=1: no window of the tool"},
      {doc + "999", 2, "no tool has the number 999"},
      {doc + "--press Nope length", 2, "--press Nope: no window of the tool has a button"},
      {doc + "--set Nope=1 length", 2, "--set Nope=1: no window of the tool has a component"},
      {doc + "--out '' length", 2, "--out: takes a file name"},
      {doc + "--csv x.csv length", 2, "--csv is an option of batch, not of length"},
      {"--out" + out + " length", 2, "--out writes the document: it needs --doc"},
      {"--out" + out + " batch '" + Doc() + "'", 2, "--out is an option of the tools, not of batch"},
      {"batch '" + (root / "empty").string() + "'", 2, "batch found no documents in"},
      {"--jobs abc batch '" + Doc() + "'", 2, "--jobs: 'abc' is not a whole number"},
      {"--timeout soon batch '" + Doc() + "'", 2, "--timeout: 'soon' is not a number"},
      {"--hints length", 2, "--hints is an option of the language commands"},
      {doc + "--bogus length", 2, "--bogus"},
  };
  for (const Case& c : cases) {
    const std::string errors = root.string() + "/errors.txt";
    const std::string cmd = std::string(RALO_BIN) + " --root '" + root.string() + "' " + c.args + " 2>'" + errors + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string printed;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) printed.append(buf, n);
    const int status = pclose(p);
    std::ifstream in(errors);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code) << c.args << "\n" << said;
    if (*c.says)
      EXPECT_NE(said.find(c.says), std::string::npos) << c.args << "\n" << said;
    else
      EXPECT_EQ(said, "") << c.args;
    // A refusal is also shown where the tool's messages are.
    if (c.code == 1 && std::string(c.says).find('!') != std::string::npos)
      EXPECT_NE(printed.find(std::string("message: ") + (c.says + 6)), std::string::npos) << printed;
  }
}

// The one-value dialog gets the number as a user types it, in fixed notation: an edit drops the
// exponent's letter and sign, so 2.5e-07 would have become 2.507 and 1e+15 became 115.
TEST_F(CliToolsTest, ValueIsTypedInFixedNotation) {
  const struct {
    double value;
    const char* typed;
    double held;  // by the field: two decimals, at most 1000
  } cases[] = {{0.00000025, "0.00000025", 0}, {1e15, "1000000000000000", 1000}, {2.5, "2.5", 2.5}, {-3.25, "-3.25", -3.25}};
  for (const auto& c : cases) {
    EXPECT_EQ(headless::FixedNotation(c.value), c.typed);
    cli::Options o;
    o.doc = Svg();
    o.tool = "boundbox";
    o.value = c.value;
    o.json = true;
    ASSERT_EQ(Run(o), 0) << err.str();
    const std::string& j = out.str();
    const size_t at = j.find("\"value\": ");
    ASSERT_NE(at, std::string::npos) << j;
    EXPECT_DOUBLE_EQ(std::stod(j.substr(at + 9)), c.held) << c.typed << "\n" << j;
  }
}

TEST_F(CliEditTest, VersionAndBatchUsage) {
  ASSERT_EQ(Ralo("--version"), 0);
  EXPECT_EQ(printed, std::string("ralo ") + RALO_VERSION + "\n");
  ASSERT_EQ(Ralo("batch --help"), 0);
  EXPECT_EQ(printed.rfind("Usage: ralo [OPTIONS] batch PATH...\n", 0), 0u) << printed;
  EXPECT_NE(printed.find("--jobs"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("--press"), std::string::npos) << printed;
}

}  // namespace
