#include <algorithm>
#include <fstream>
#include <sstream>

#include "Session.h"
#include "TestSupport.h"

namespace {

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("ralo-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
