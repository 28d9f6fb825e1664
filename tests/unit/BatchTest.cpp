// ralo batch: the rows against single runs of the tools, worker failures, the order of the rows,
// and the CSV file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Batch.h"
#include "Session.h"
#include "ui/Units.h"

#ifndef RALO_BIN
#error "RALO_BIN must name the ralo program"
#endif

namespace {

namespace fs = std::filesystem;

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("ralo-batch-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir / "root");
  }
  void TearDown() override { fs::remove_all(dir); }

  cli::BatchOptions Options(std::vector<std::string> paths) {
    cli::BatchOptions o;
    o.root = (dir / "root").string();
    o.self = RALO_BIN;
    o.paths = std::move(paths);
    o.jobs = 3;
    return o;
  }
  int Batch(const cli::BatchOptions& o) {
    out.str(""), err.str("");
    return cli::RunBatch(o, out, err);
  }
  nlohmann::json Rows() { return nlohmann::json::parse(out.str()); }

  // One single run of a tool on a file, as `ralo --json --doc FILE TOOL` prints it.
  nlohmann::json Single(const std::string& file, const std::string& tool) {
    cli::Options o;
    o.root = (dir / "root").string();
    o.doc = file;
    o.tool = tool;
    o.json = true;
    std::ostringstream o1, e1;
    EXPECT_EQ(cli::Run(o, o1, e1), 0) << file << " " << tool << ": " << e1.str();
    return nlohmann::json::parse(o1.str());
  }
  static const nlohmann::json* Component(const nlohmann::json& run, const std::string& window, const std::string& name) {
    for (const auto& w : run["windows"])
      if (w["class"] == window)
        for (const auto& c : w["components"])
          if (c["name"] == name) return &c;
    return nullptr;
  }
  std::string Svg(const std::string& name, int rects) {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" height=\"200mm\" viewBox=\"0 0 200 200\">";
    for (int i = 0; i < rects; ++i)
      svg += "<circle cx=\"" + std::to_string(i % 200) + "\" cy=\"" + std::to_string(i / 200) + "\" r=\"3\"/>";
    const fs::path p = dir / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << svg << "</svg>";
    return p.string();
  }

  fs::path dir;
  std::ostringstream out, err;
};

double Cell(const std::string& text) { return std::stod(text); }

TEST_F(BatchTest, RowsAreTheFiguresOfTheSingleRuns) {
  const std::string fixtures = std::string(RALO_FIXTURES) + "/svg";
  auto o = Options({fixtures});
  o.json = true;
  EXPECT_EQ(Batch(o), 1) << err.str();  // not-svg.svg and not-xml.svg fail
  EXPECT_EQ(err.str(), "");
  const nlohmann::json rows = Rows();
  EXPECT_EQ(rows.size(), cli::BatchFiles({fixtures}).size());
  bool sawSvgz = false;
  for (const auto& row : rows) {
    const std::string file = row["file"];
    SCOPED_TRACE(file);
    if (file.ends_with("not-svg.svg") || file.ends_with("not-xml.svg")) {
      EXPECT_NE(row["error"].get<std::string>().find(file), std::string::npos);
      EXPECT_TRUE(row["length"].is_null() && row["totalCost"].is_null());
      continue;
    }
    ASSERT_TRUE(row["error"].is_null()) << row["error"];
    sawSvgz = sawSvgz || file.ends_with(".svgz");

    const nlohmann::json collect = Single(file, "collect");
    EXPECT_EQ(row["shapes"], collect["count"]);
    EXPECT_EQ(row["notCurves"], collect["NotCurves"]);

    // The rows hold the models' figures; the windows show them cut to a few decimals.
    const nlohmann::json lengthRun = Single(file, "length");
    const nlohmann::json* length = Component(lengthRun, "TeLengthFm", "RaloNumericEdit1");
    EXPECT_EQ(row["length"].get<double>(), length ? (*length)["value"].get<double>() : 0.0);

    // The Area tool shows square millimetres with unit code 0.
    fs::create_directories(dir / "root/ini/AI/Scale");
    std::ofstream(dir / "root/ini/AI/Scale/Config.ini") << "[Units]\r\nesUnits=0\r\n";
    const nlohmann::json areaRun = Single(file, "area");
    const nlohmann::json* area = Component(areaRun, "TScaleFm", "ListView1");
    fs::remove(dir / "root/ini/AI/Scale/Config.ini");
    EXPECT_EQ(ui::CutToDecimals(row["area"].get<double>(), 4), area ? Cell((*area)["items"][0][1]) : 0.0);

    const nlohmann::json costRun = Single(file, "cost");
    const nlohmann::json* cost = Component(costRun, "TeCostFm", "ListView1");
    ASSERT_TRUE(cost);
    const auto& totals = (*cost)["items"].back();  // caption, then columns 1 ... 9
    const struct {
      const char* key;
      size_t column;
      int decimals;
    } shown[] = {{"materialQuantity", 2, 2}, {"materialCost", 4, 2}, {"serviceQuantity", 5, 4},
                 {"serviceCost", 8, 2}, {"totalCost", 9, 2}};
    for (const auto& c : shown)
      EXPECT_EQ(ui::CutToDecimals(row[c.key].get<double>(), c.decimals), Cell(totals[c.column])) << c.key;
    EXPECT_EQ(row["materialUnit"], "m");  // the default settings: metres of a roll
  }
  EXPECT_TRUE(sawSvgz);
}

TEST_F(BatchTest, AFailingWorkerGivesAnErrorRowAndTheRowsKeepTheirOrder) {
  // The first file is the slowest, so later ones finish first.
  std::vector<std::string> files = {Svg("big.svg", 3000), Svg("crash.svg", 1), Svg("b/small.svg", 1),
                                    Svg("missing.svg", 1), Svg("a.svg", 2)};
  fs::remove(files[3]);
  auto o = Options(files);
  o.fault = "crash:crash.svg";
  o.jobs = 4;
  o.json = true;
  EXPECT_EQ(Batch(o), 1);
  const nlohmann::json rows = Rows();
  ASSERT_EQ(rows.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(rows[i]["file"], files[i]);
  EXPECT_TRUE(rows[0]["error"].is_null()) << rows[0]["error"];
  EXPECT_EQ(rows[0]["shapes"], 3000);
  EXPECT_NE(rows[1]["error"].get<std::string>().find("the worker crashed (signal 6"), std::string::npos) << rows[1];
  EXPECT_TRUE(rows[1]["length"].is_null());
  EXPECT_NE(rows[3]["error"].get<std::string>().find("cannot be read"), std::string::npos) << rows[3];
  EXPECT_TRUE(rows[4]["error"].is_null());

  o.paths = {files[4]};
  o.fault.clear();
  EXPECT_EQ(Batch(o), 0);
}

TEST_F(BatchTest, NamesThatLookLikeRecordsGetTheirOwnRows) {
  // Each is not an SVG document: its row must carry the reader's error for that very name.
  const std::vector<std::string> names = {"bad{1}.svg", "7\n{}.svg", "x\",\"error\":null}.svg", "12"};
  std::vector<std::string> files;
  for (const std::string& name : names) {
    files.push_back((dir / name).string());
    std::ofstream(files.back()) << "no document";
  }
  files.push_back(Svg("good.svg", 2));
  auto o = Options(files);
  o.jobs = 2;
  o.json = true;
  EXPECT_EQ(Batch(o), 1);
  const nlohmann::json rows = Rows();
  ASSERT_EQ(rows.size(), files.size());
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(rows[i]["file"], files[i]);
    const std::string error = rows[i]["error"].is_string() ? rows[i]["error"].get<std::string>() : "";
    EXPECT_NE(error.find(files[i]), std::string::npos) << error;
    EXPECT_EQ(error.find("worker"), std::string::npos) << error;
  }
  EXPECT_TRUE(rows[4]["error"].is_null()) << rows[4];
}

TEST_F(BatchTest, AWorkerMeasuresFileAfterFileAndOnlyACrashStartsAnother) {
  // The workers are started through a script that notes each start.
  const fs::path starts = dir / "starts";
  const fs::path self = dir / "ralo-counted";
  std::ofstream(self) << "#!/bin/sh\necho started >> '" << starts.string() << "'\nexec '" << RALO_BIN << "' \"$@\"\n";
  fs::permissions(self, fs::perms::owner_all);
  auto startsCounted = [&] {
    std::ifstream in(starts);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
  };
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i) files.push_back(Svg("f" + std::to_string(i) + ".svg", i + 1));
  auto o = Options(files);
  o.self = self.string();
  o.jobs = 1;
  o.json = true;
  const struct {
    std::string fault;
    long starts;
  } cases[] = {{"", 1}, {"crash:f2.svg", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    fs::remove(starts);
    o.fault = c.fault;
    EXPECT_EQ(Batch(o), c.fault.empty() ? 0 : 1) << err.str();
    EXPECT_EQ(startsCounted(), c.starts);
    const nlohmann::json rows = Rows();
    ASSERT_EQ(rows.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
      if (!c.fault.empty() && i == 2) {
        EXPECT_NE(rows[i]["error"].get<std::string>().find("the worker crashed"), std::string::npos) << rows[i];
        continue;
      }
      EXPECT_TRUE(rows[i]["error"].is_null()) << rows[i];
      EXPECT_EQ(rows[i]["shapes"], i + 1);  // the document's own figures, nothing left from the one before
    }
  }
}

TEST_F(BatchTest, AWorkerOverTheTimeLimitIsStopped) {
  auto o = Options({Svg("hang.svg", 1), Svg("fine.svg", 1)});
  o.fault = "hang:hang.svg";
  o.timeout = 1;
  o.json = true;
  EXPECT_EQ(Batch(o), 1);
  const nlohmann::json rows = Rows();
  EXPECT_EQ(rows[0]["error"], "the worker took longer than 1 s and was stopped");
  EXPECT_TRUE(rows[1]["error"].is_null()) << rows[1];
}

TEST_F(BatchTest, TheCsvReadsBackExactlyAndIsReplacedWhole) {
  const std::string odd = Svg("comma, \"quoted\".svg", 7);
  auto o = Options({odd, Svg("plain.svg", 2)});
  o.json = true;
  ASSERT_EQ(Batch(o), 0) << err.str();
  const nlohmann::json rows = Rows();

  const fs::path csv = dir / "out" / "rows.csv";
  fs::create_directories(csv.parent_path());
  std::ofstream(csv) << "old";
  o.csv = csv.string();
  o.json = false;
  ASSERT_EQ(Batch(o), 0) << err.str();
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(csv.parent_path()), {}), 1);  // no temporary left
  std::ifstream in(csv, std::ios::binary);
  std::string header, line;
  std::getline(in, header);
  EXPECT_EQ(header,
            "file,shapes,not_curves,length_mm,area_mm2,material_quantity,material_cost,service_quantity,"
            "service_cost,total_cost,error\r");
  std::getline(in, line);
  const std::string quoted = "\"" + dir.string() + "/comma, \"\"quoted\"\".svg\",";
  ASSERT_EQ(line.rfind(quoted, 0), 0u) << line;
  std::stringstream cells(line.substr(quoted.size()));
  const char* keys[] = {"shapes", "notCurves", "length", "area", "materialQuantity", "materialCost",
                        "serviceQuantity", "serviceCost", "totalCost"};
  for (const char* key : keys) {
    std::string cell;
    std::getline(cells, cell, ',');
    EXPECT_EQ(std::strtod(cell.c_str(), nullptr), rows[0][key].get<double>()) << key << " " << cell;
  }

  // A target that cannot be written is found before anything is measured.
  o.csv = (dir / "no-such-folder" / "rows.csv").string();
  o.fault = "hang:plain.svg";  // would take the whole time limit if it were measured
  EXPECT_EQ(Batch(o), 2);
  EXPECT_NE(err.str().find("cannot be written (no folder"), std::string::npos) << err.str();
}

TEST_F(BatchTest, BadArgumentsAndTheProgressLine) {
  auto o = Options({});
  EXPECT_EQ(Batch(o), 2);
  o = Options({Svg("x.svg", 1)});
  o.jobs = -1;
  EXPECT_EQ(Batch(o), 2);
  o.jobs = 1;
  o.timeout = 0;
  EXPECT_EQ(Batch(o), 2);
  o.timeout = 120;
  o.progress = true;
  EXPECT_EQ(Batch(o), 0);
  EXPECT_NE(err.str().find("[1/1]"), std::string::npos) << err.str();
  o.progress = false;
  EXPECT_EQ(Batch(o), 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_NE(out.str().find("x.svg"), std::string::npos);
}

}  // namespace
