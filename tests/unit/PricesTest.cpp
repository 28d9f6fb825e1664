// ralo prices: a change from the command line writes the same price files as the cost settings
// window's buttons and OK, the cost window then prices with it, and a refused change writes nothing.
#include <gtest/gtest.h>

#include <sstream>

#include "Prices.h"
#include "TestSupport.h"
#include "peers/headless/User.h"
#include "tools/measure/CostAddForm.h"
#include "tools/measure/CostConfigForm.h"
#include "tools/measure/CostProcedures.h"
#include "ui/LanguageTables.h"
#include "ui/Text.h"
#include "ui/vcl/EventLoop.h"

namespace {

using namespace tools;

// Paths below the program's root folder. The two lists hold one section per entry with its Cost, a
// price per millimetre; Config.ini holds the unit in which prices are typed and shown.
const char* const kSheet = "ini/AI/Cost/Sheet.ini";
const char* const kCut = "ini/AI/Cost/Cut.ini";
const char* const kConfig = "ini/AI/Cost/Config.ini";

// The cases fill this by position: {"", "[Laser]...", ""} is a Cut.ini alone.
struct Files {
  std::string sheet, cut, config;  // empty: no such file
};

class PricesTest : public HeadlessTest {
 protected:
  // Files left empty are skipped, not deleted, so a folder used again keeps what an earlier case
  // put there.
  void Seed(const std::string& folder, const Files& f) {
    if (!f.sheet.empty()) WriteFile(folder + "/" + kSheet, f.sheet);
    if (!f.cut.empty()) WriteFile(folder + "/" + kCut, f.cut);
    if (!f.config.empty()) WriteFile(folder + "/" + kConfig, f.config);
  }
  int Prices(const std::string& folder, std::vector<std::string> args, const std::string& decimal = "") {
    cli::PricesOptions o;
    o.root = (root / folder).string();
    o.decimal = decimal;
    o.args = std::move(args);
    // Both streams serve the whole test; emptied here, they show the last command alone.
    out.str(""), err.str("");
    return cli::RunPrices(o, out, err);
  }
  // The same change made by a user in the settings window: the Prices page's button, the entry
  // window typed into, then OK.
  void ByWindow(const std::string& folder, const std::vector<std::string>& args, char sep) {
    // This platform replaces the fixture's while the window is in use. Its separator is set before
    // the form is made, so the form reads files and prices with it from the start.
    headless::HeadlessPlatform p((root / folder).string());
    p.Separator = sep;
    platform::SetCurrent(&p);
    {
      // The inner braces destroy the window while `p` is still alive and current.
      TCostConfigFm c(nullptr);
      // The arguments are those of the command line: command, list, name, price. "remove" has no
      // price, so args[3] may be read only for the other two.
      const bool material = args[1] == "material";
      vcl::ListView& list = material ? *c.ecpM : *c.ecpC;
      vcl::ToolBar& bar = material ? *c.ToolBar1 : *c.ToolBar2;
      // Selecting the old text first makes the typing replace it, as needed when "set" finds the
      // present price in the box.
      auto type = [](vcl::Edit& e, const std::string& text) {
        e.SetFocus();
        e.SetSelection(0, static_cast<int>(e.Text().size()));
        headless::Type(e, text);
      };
      // The row is matched without regard to case, so "foil" selects "Foil". A name to be added
      // matches no row and leaves the selection alone.
      for (size_t i = 0; i < list.Items().size(); ++i)
        if (ui::UpperCase(list.Items()[i].Caption) == ui::UpperCase(args[2])) headless::SelectRow(list, static_cast<int>(i));
      if (args[0] != "remove") {
        // The script for the entry window has to be in place before the button that opens it is
        // clicked further down.
        p.Script("TCostAddFm", [&](vcl::Form& f) {
          auto& add = static_cast<TCostAddFm&>(f);
          if (args[0] == "add") type(*add.Edit1, args[2]);
          type(*add.Edit2, args[3]);
          headless::Click(*add.Button1);
        });
      }
      // The toolbar's buttons are add, remove and set, in that order.
      headless::Click(*bar.Buttons(args[0] == "add" ? 0 : args[0] == "set" ? 2 : 1));
      headless::Click(*c.Button1);
    }
    vcl::EventLoop::Instance().Reset();
    // The fixture's platform is put back because `p` ends with this function and must not stay
    // current.
    platform::SetCurrent(platform.get());
  }

  std::ostringstream out, err;
};

TEST_F(PricesTest, ChangesWriteWhatTheSettingsWindowWritesAndTheCostToolPricesWithThem) {
  const std::string two = "[Vinyl]\r\nCost=0.0025\r\n[Foil]\r\nCost=0.004\r\n";
  // Prices are typed per metre and stored per millimetre, so 25 becomes 0.025. They are rounded to
  // two decimals as typed: 12.345 becomes 12.35 and is stored as 0.01235. With ecUnits=1 the unit
  // is the inch, and 2.54 / 25.4 gives 0.1. A list without entries reads back as the single entry
  // "New" at 1.
  struct Case {
    const char* what;
    Files files;
    std::vector<std::string> args;
    char sep;
    std::vector<TPriceItem> sheet, service;  // the lists the cost tool then reads (after "New")
  } cases[] = {
      {"add to no file", {}, {"add", "material", "Vinyl", "25"}, '.', {{"Vinyl", 0.025}}, {{"New", 1}}},
      {"add below", {"", "[Laser]\r\nCost=0.5\r\n", ""}, {"add", "service", "Cut", "0.5"}, '.', {{"New", 1}},
       {{"Laser", 0.5}, {"Cut", 0.0005}}},
      {"set, any case", {two, "", ""}, {"set", "material", "foil", "30"}, '.', {{"Vinyl", 0.0025}, {"Foil", 0.03}},
       {{"New", 1}}},
      {"remove", {two, "", ""}, {"remove", "material", "Vinyl"}, '.', {{"Foil", 0.004}}, {{"New", 1}}},
      {"two decimals kept", {}, {"add", "material", "Gold", "12.345"}, '.', {{"Gold", 0.01235}}, {{"New", 1}}},
      {"per inch", {"", "", "[eCOST]\r\necUnits=1\r\n"}, {"add", "material", "Mesh", "2.54"}, '.', {{"Mesh", 0.1}},
       {{"New", 1}}},
      {"decimal comma", {"[Vinyl]\r\nCost=0,0025\r\n", "", ""}, {"set", "material", "Vinyl", "3,5"}, ',',
       {{"Vinyl", 0.0035}}, {{"New", 1}}},
      {"name of other scripts", {}, {"add", "material", "Плёнка 3M", "7"}, '.', {{"Плёнка 3M", 0.007}}, {{"New", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The command and the window each get a folder of their own with the same starting files, so
    // neither sees what the other wrote.
    const std::string cliDir = std::string("cli-") + c.what, winDir = std::string("win-") + c.what;
    Seed(cliDir, c.files);
    Seed(winDir, c.files);
    ASSERT_EQ(Prices(cliDir, c.args, std::string(1, c.sep)), 0) << err.str();
    ByWindow(winDir, c.args, c.sep);
    // The list changed is the window's to the byte (OK writes the other one as well).
    const char* changed = c.args[1] == "material" ? kSheet : kCut;
    EXPECT_EQ(ReadFile(cliDir + "/" + changed), ReadFile(winDir + "/" + changed));
    // Two empty results would also compare equal above, so the change must have left something in
    // the file.
    EXPECT_FALSE(ReadFile(cliDir + "/" + changed).empty());

    // The lists are read back with the separator they were written with; "0,0035" is no number
    // under a point.
    headless::HeadlessPlatform p((root / cliDir).string());
    p.Separator = c.sep;
    platform::SetCurrent(&p);
    TPriceData sheet, service;
    ReadPriceLists(sheet, service);
    platform::SetCurrent(platform.get());
    // Item counts from 1, hence i + 1. The ASSERT leaves only this lambda, so the service list is
    // still checked when the material list has the wrong length.
    auto expect = [](const TPriceData& got, const std::vector<TPriceItem>& want) {
      ASSERT_EQ(got.Count, static_cast<int>(want.size()));
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got.Item[i + 1].Name, want[i].Name);
        EXPECT_DOUBLE_EQ(got.Item[i + 1].Cost, want[i].Cost) << want[i].Name;
      }
    };
    expect(sheet, c.sheet);
    expect(service, c.service);
  }
}

TEST_F(PricesTest, ListShowsBothListsInTheSettingsUnit) {
  Seed("r", {"[Vinyl]\r\nCost=0.025\r\n[Foil]\r\nCost=0.004\r\n", "", "[eCOST]\r\necUnits=1\r\n"});
  ASSERT_EQ(Prices("r", {"list"}), 0) << err.str();
  EXPECT_EQ(out.str(),
            "material (price per inch):\n  Vinyl  0.635\n  Foil   0.1016\n"
            "service (price per inch):\n  (none: the Cost tool prices with the entry \"New\" at 25.4 per inch)\n");
}

TEST_F(PricesTest, RefusedChangesExitTwoAndWriteNothing) {
  const std::string sheet = "[Vinyl]\r\nCost=0.0025\r\n";
  // Names are looked up in the named list only: Vinyl is a material, so removing it from service
  // fails. They clash whatever their case, so VINYL cannot be added. "1e400" is beyond the range
  // of a double, and "nan" is refused although C's number parsing accepts it.
  struct Case {
    std::vector<std::string> args;
    const char* decimal;
    const char* says;
  } cases[] = {
      {{"set", "material", "Nope", "3"}, "", "has no entry Nope"},
      {{"remove", "service", "Vinyl"}, "", "has no entry Vinyl"},
      {{"add", "material", "VINYL", "3"}, "", "already has Vinyl"},
      {{"add", "material", "X", "-3"}, "", "is negative"},
      {{"add", "material", "X", "3x"}, "", "is not a number"},
      {{"add", "material", "X", "1e400"}, "", "is not a number"},
      {{"add", "material", "X", "nan"}, "", "is not a number"},
      {{"add", "material", "X", ""}, "", "is not a number"},
      {{"add", "material", "[X]", "3"}, "", "'[' or ']'"},
      {{"add", "material", " X", "3"}, "", "white space"},
      {{"add", "material", "", "3"}, "", "is empty"},
      {{"add", "sheet", "X", "3"}, "", "material or service"},
      {{"add", "material", "X"}, "", "takes material|service NAME PRICE"},
      {{"sort"}, "", "unknown command"},
      {{}, "", "needs list, add, set or remove"},
      // The file was written with ".": read with "," the window would take its price for 0.
      {{"add", "material", "X", "3"}, ",", "cannot be read with the decimal separator ','"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Seed("r", {sheet, "", ""});
    EXPECT_EQ(Prices("r", c.args, c.decimal), 2);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    // The file must match to the byte; rewriting it with the same entries in another layout would
    // fail here.
    EXPECT_EQ(ReadFile(std::string("r/") + kSheet), sheet);
    // No case may create the other list either, not even the one that names service.
    EXPECT_FALSE(Exists(std::string("r/") + kCut));
  }
}

}  // namespace
