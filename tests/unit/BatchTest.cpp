// ralo batch: the rows against single runs of the tools, worker failures, the order of the rows,
// and the CSV file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Batch.h"
#include "FifoReader.h"
#include "BatchPool.h"
#include "Session.h"
#include "base/TerminalText.h"
#include "base/Utf8.h"
#include "ui/Units.h"

#ifndef RALO_BIN
#error "RALO_BIN must name the ralo program"
#endif

namespace {

namespace fs = std::filesystem;

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name make the folder unique, so tests that run side by
    // side in several processes do not delete each other's files.
    dir = fs::temp_directory_path() /
          ("ralo-batch-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed never reaches TearDown, and its process number can come round again,
    // so anything left under this name is removed first.
    fs::remove_all(dir);
    fs::create_directories(dir / "root");
  }
  void TearDown() override { fs::remove_all(dir); }

  // The root is an empty folder unless a test writes into it, so the tools run with their default
  // settings and not with those of the user.
  cli::BatchOptions Options(std::vector<std::string> paths) {
    cli::BatchOptions o;
    o.root = (dir / "root").string();
    o.self = RALO_BIN;
    o.paths = std::move(paths);
    o.jobs = 3;
    return o;
  }
  int Batch(const cli::BatchOptions& o) {
    // Each batch starts with empty streams, as Rows and the checks of err read the text of the
    // latest batch.
    out.str(""), err.str("");
    return cli::RunBatch(o, out, err);
  }
  // Works only after a batch with json set; parsing any other output throws and fails the test.
  nlohmann::json Rows() { return nlohmann::json::parse(out.str()); }

  // One single run of a tool on a file, as `ralo --json --doc FILE TOOL` prints it.
  nlohmann::json Single(const std::string& file, const std::string& tool) {
    // The tool runs inside the test process by cli::Run, not in a worker, but with the same root.
    // A settings file written there before the call therefore applies to it.
    cli::Options o;
    o.root = (dir / "root").string();
    o.doc = file;
    o.tool = tool;
    o.json = true;
    std::ostringstream o1, e1;
    EXPECT_EQ(cli::Run(o, o1, e1), 0) << file << " " << tool << ": " << e1.str();
    return nlohmann::json::parse(o1.str());
  }
  // The pointer leads into the run that was passed, so the caller has to keep that document in a
  // variable while it uses the result. A null result means that no such window or component was
  // reported, which the callers count as a figure of 0 or as a failure.
  static const nlohmann::json* Component(const nlohmann::json& run, const std::string& window, const std::string& name) {
    for (const auto& w : run["windows"])
      if (w["class"] == window)
        for (const auto& c : w["components"])
          if (c["name"] == name) return &c;
    return nullptr;
  }
  std::string Svg(const std::string& name, int rects) {
    // The number given is the number of circles. They are laid out 200 to a row, one unit apart:
    // circle 2999 is at x = 2999 % 200 = 199 and y = 2999 / 200 = 14.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" height=\"200mm\" viewBox=\"0 0 200 200\">";
    for (int i = 0; i < rects; ++i)
      svg += "<circle cx=\"" + std::to_string(i % 200) + "\" cy=\"" + std::to_string(i / 200) + "\" r=\"3\"/>";
    const fs::path p = dir / name;
    // Names such as b/small.svg need their folder made first. The stream below is a temporary that
    // closes at the end of its statement, so the file is complete when the path is returned.
    fs::create_directories(p.parent_path());
    std::ofstream(p) << svg << "</svg>";
    return p.string();
  }

  fs::path dir;
  std::ostringstream out, err;
};

double Cell(const std::string& text) { return std::stod(text); }

// A file that is missing or cannot be opened gives an empty text, so a comparison with the
// expected text fails instead of throwing.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the ralo program with the arguments, its output into `output`; with a limit of open
// files when `files` > 0.
pid_t StartRalo(std::vector<std::string> args, const fs::path& output, rlim_t files = 0) {
  // The program's name goes in before the pointers are gathered. The insertion can move the
  // strings, and pointers taken earlier would then lead nowhere.
  args.insert(args.begin(), RALO_BIN);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Close-on-exec applies to this descriptor alone: the copies that dup2 puts on 0 and 1 do not
  // inherit it, so the program gets the file there and no spare descriptor. Its error output stays
  // that of the test.
  const int out = ::open(output.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out, 0), ::dup2(out, 1);
    // The limit is set in the child, after the fork, so that the test process keeps its own.
    if (files > 0) {
      const rlimit limit{files, files};
      ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out);
  // The child is not reaped here; the caller has to pass the number to ExitCode.
  return pid;
}

// A wait broken off by a signal is taken up again. An end by a signal is reported as a shell does
// it: SIGKILL, number 9, gives 137. There is no time limit, so a program that does not end holds
// up the test.
int ExitCode(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits until the condition holds or the deadline passes; true when it held.
template <typename F>
bool WaitFor(F condition, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
  // The steady clock is not moved when the system time is set. The condition is looked at before
  // the deadline, so one that already holds succeeds even with a deadline of zero.
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    ::poll(nullptr, 0, 10);  // the next look; the deadline is what bounds the wait
  }
  return true;
}

// A process that has ended: gone, or a zombie nobody reaps.
bool Ended(pid_t pid) {
  // A signal test by kill would still find a zombie, so the state is read from /proc. A file that
  // cannot be read counts as ended.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  // The line reads like "42 (a b) Z 1", and the name can itself hold blanks and brackets. The last
  // bracket, here at 7, ends the name, and the state letter stands two places on, at 9.
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

std::vector<pid_t> Children(pid_t pid) {
  // The kernel lists children by the thread that started them. This reads the list of the main
  // thread, whose number equals that of the process, so children started by other threads do not
  // appear. A process that has ended gives an empty list.
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> kids;
  for (pid_t k; in >> k;) kids.push_back(k);
  return kids;
}

TEST_F(BatchTest, RowsAreTheFiguresOfTheSingleRuns) {
  const std::string fixtures = std::string(RALO_FIXTURES) + "/svg";
  auto o = Options({fixtures});
  o.json = true;
  EXPECT_EQ(Batch(o), 1) << err.str();  // not-svg.svg and not-xml.svg fail
  EXPECT_EQ(err.str(), "");
  const nlohmann::json rows = Rows();
  // Files that fail count too: the batch has to give a row for each file that the folder search
  // finds.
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
    // The unit setting is for the area run alone. It is removed at once so that the cost run and
    // the runs for the next file again have the default settings.
    fs::remove(dir / "root/ini/AI/Scale/Config.ini");
    EXPECT_EQ(ui::CutToDecimals(row["area"].get<double>(), 4), area ? Cell((*area)["items"][0][1]) : 0.0);

    const nlohmann::json costRun = Single(file, "cost");
    const nlohmann::json* cost = Component(costRun, "TeCostFm", "ListView1");
    ASSERT_TRUE(cost);
    // The last item is the totals row. Cell 0 is its caption, so the column numbers below can be
    // used as indexes without a shift.
    const auto& totals = (*cost)["items"].back();  // caption, then columns 1 ... 9
    const struct {
      const char* key;
      size_t column;
      int decimals;
    } shown[] = {{"materialQuantity", 2, 2}, {"materialCost", 4, 2}, {"serviceQuantity", 5, 4},
                 {"serviceCost", 8, 2}, {"totalCost", 9, 2}};
    // The window shows fewer decimals than the row holds, so the row's figure is cut to the number
    // shown in that column before the two are compared.
    for (const auto& c : shown)
      EXPECT_EQ(ui::CutToDecimals(row[c.key].get<double>(), c.decimals), Cell(totals[c.column])) << c.key;
    EXPECT_EQ(row["materialUnit"], "m");  // the default settings: metres of a roll
  }
  // Guards the test itself: if the compressed fixture went missing, the loop would pass without
  // having covered that format.
  EXPECT_TRUE(sawSvgz);
}

TEST_F(BatchTest, AFailingWorkerGivesAnErrorRowAndTheRowsKeepTheirOrder) {
  // The first file is the slowest, so later ones finish first.
  std::vector<std::string> files = {Svg("big.svg", 3000), Svg("crash.svg", 1), Svg("b/small.svg", 1),
                                    Svg("missing.svg", 1), Svg("a.svg", 2)};
  // The name stays in the list while its file is gone, which gives an error from the reader and
  // not from a dead worker.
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
  // Signal 6 is SIGABRT on Linux. The files after the crash must still be measured, which the
  // checks on the other rows show.
  EXPECT_NE(rows[1]["error"].get<std::string>().find("the worker crashed (signal 6"), std::string::npos) << rows[1];
  EXPECT_TRUE(rows[1]["length"].is_null());
  EXPECT_NE(rows[3]["error"].get<std::string>().find("cannot be read"), std::string::npos) << rows[3];
  EXPECT_TRUE(rows[4]["error"].is_null());

  // The same options with a good file and no fault exit with 0, so the 1 above came from the rows
  // that failed.
  o.paths = {files[4]};
  o.fault.clear();
  EXPECT_EQ(Batch(o), 0);
}

TEST_F(BatchTest, NamesThatLookLikeRecordsGetTheirOwnRows) {
  // Each is not an SVG document: its row must carry the reader's error for that very name.
  const std::vector<std::string> names = {"bad{1}.svg", "7\n{}.svg", "x\",\"error\":null}.svg", "12"};
  // The names hold braces, a line break, a piece of JSON and a bare number. A reader of the
  // workers' answers that went by such marks could take part of a name for a record and shift the
  // rows. The last name has no .svg ending but is given directly, not found in a folder.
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
    // The word would show that the row tells of a failed worker and not of the document.
    EXPECT_EQ(error.find("worker"), std::string::npos) << error;
  }
  // Four odd names come before it, so index 4 is the good file; it shows that the answers have not
  // slipped by a row.
  EXPECT_TRUE(rows[4]["error"].is_null()) << rows[4];
}

TEST_F(BatchTest, AWorkerMeasuresFileAfterFileAndOnlyACrashStartsAnother) {
  // The workers are started through a script that notes each start.
  const fs::path starts = dir / "starts";
  // exec replaces the shell with ralo under the same process number, so signals and the exit
  // status pass between batch and worker as without the script. The quoted "$@" hands on the
  // arguments unchanged.
  const fs::path self = dir / "ralo-counted";
  std::ofstream(self) << "#!/bin/sh\necho started >> '" << starts.string() << "'\nexec '" << RALO_BIN << "' \"$@\"\n";
  fs::permissions(self, fs::perms::owner_all);
  // Each start adds one line. A missing file counts as 0, because the iterators of a stream that
  // did not open are at its end.
  auto startsCounted = [&] {
    std::ifstream in(starts);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
  };
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i) files.push_back(Svg("f" + std::to_string(i) + ".svg", i + 1));
  auto o = Options(files);
  o.self = self.string();
  // One job makes the number of starts certain: a second start can then only follow the end of the
  // first worker.
  o.jobs = 1;
  o.json = true;
  const struct {
    std::string fault;
    long starts;
  } cases[] = {{"", 1}, {"crash:f2.svg", 2}};
  // In the crash case the first worker measures f0 and f1 and dies on f2; the second one goes on
  // with f3 to f5. That makes two starts, and f2 is not tried again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // The script appends, so the starts of the case before would otherwise be counted as well.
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

  // Workers that end after two files each: three starts for six files.
  fs::remove(starts);
  // This calls the pool directly to set filesPerWorker, which the other batches here leave alone.
  // Six files at two for each worker make 6 / 2 = 3 starts.
  cli::PoolOptions pool;
  pool.self = self.string();
  pool.root = o.root;
  pool.filesPerWorker = 2;
  const auto perFile = cli::MeasureInWorkers(files, pool);
  EXPECT_EQ(startsCounted(), 3);
  // The result of a file is a list; at(0) throws if it is empty, so a file without a measured row
  // fails the test.
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(perFile[i].at(0).shapes, i + 1.0);
}

TEST_F(BatchTest, AWorkerOverTheTimeLimitIsStopped) {
  auto o = Options({Svg("hang.svg", 1), Svg("fine.svg", 1)});
  o.fault = "hang:hang.svg";
  // One second keeps the test short, as the hanging file always uses up the whole limit. The other
  // file must still get its figures.
  o.timeout = 1;
  o.json = true;
  EXPECT_EQ(Batch(o), 1);
  const nlohmann::json rows = Rows();
  EXPECT_EQ(rows[0]["error"], "the worker took longer than 1 s and was stopped");
  EXPECT_TRUE(rows[1]["error"].is_null()) << rows[1];
}

TEST_F(BatchTest, TheCsvReadsBackExactlyAndIsReplacedWhole) {
  // The comma and the quotes in the name force the CSV writer to quote the cell and to double the
  // quotes in it.
  const std::string odd = Svg("comma, \"quoted\".svg", 7);
  auto o = Options({odd, Svg("plain.svg", 2)});
  o.json = true;
  ASSERT_EQ(Batch(o), 0) << err.str();
  const nlohmann::json rows = Rows();

  const fs::path csv = dir / "out" / "rows.csv";
  fs::create_directories(csv.parent_path());
  // Old contents are there so that the test covers replacing a file and not just making one.
  std::ofstream(csv) << "old";
  o.csv = csv.string();
  o.json = false;
  ASSERT_EQ(Batch(o), 0) << err.str();
  EXPECT_EQ(out.str(), "");
  // The folder was made for this one file, so a second entry could only be something that the
  // writing left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(csv.parent_path()), {}), 1);  // no temporary left
  std::ifstream in(csv, std::ios::binary);
  std::string header, line;
  std::getline(in, header);
  // The records end in CR LF and getline takes off only the LF, hence the \r here. The quantity
  // columns carry their unit in the name: with the default settings the service is counted in
  // square metres.
  EXPECT_EQ(header,
            "file,shapes,not_curves,length_mm,area_mm2,material_quantity_m,material_cost,service_quantity_m2,"
            "service_cost,total_cost,error\r");
  std::getline(in, line);
  // The whole cell stands in quotes, and each quote in the name is written twice. The folder's own
  // path is put in as it is.
  const std::string quoted = "\"" + dir.string() + "/comma, \"\"quoted\"\".svg\",";
  ASSERT_EQ(line.rfind(quoted, 0), 0u) << line;
  // The cells after the name hold plain numbers, so the rest of the line can be split at each
  // comma.
  std::stringstream cells(line.substr(quoted.size()));
  const char* keys[] = {"shapes", "notCurves", "length", "area", "materialQuantity", "materialCost",
                        "serviceQuantity", "serviceCost", "totalCost"};
  for (const char* key : keys) {
    std::string cell;
    std::getline(cells, cell, ',');
    // The values must be equal, with no tolerance: the CSV has to write enough digits for strtod
    // to give back the very double that the JSON row holds.
    EXPECT_EQ(std::strtod(cell.c_str(), nullptr), rows[0][key].get<double>()) << key << " " << cell;
  }

  // A target that cannot be written is found before anything is measured.
  o.csv = (dir / "no-such-folder" / "rows.csv").string();
  o.fault = "hang:plain.svg";  // would take the whole time limit if it were measured
  EXPECT_EQ(Batch(o), 2);
  EXPECT_NE(err.str().find("cannot be written (no folder"), std::string::npos) << err.str();
}

TEST_F(BatchTest, TheCsvGoesThroughLinksAndIntoFifosAndDevicesInPlace) {
  auto o = Options({Svg("a.svg", 3)});
  // The rows written to a plain new file serve as the measure for the other targets. The lambda is
  // called on the spot, so the text can be const.
  const std::string expected = [&] {
    o.csv = (dir / "plain.csv").string();
    EXPECT_EQ(Batch(o), 0) << err.str();
    return ReadAll(dir / "plain.csv");
  }();
  ASSERT_NE(expected.find("a.svg"), std::string::npos);

  // A link (and a link to a link, relative) to a file: the file gets the rows, the links stay.
  fs::create_directories(dir / "real");
  std::ofstream(dir / "real/rows.csv") << "old";
  fs::permissions(dir / "real/rows.csv", fs::perms(0640));
  // The targets are relative, so they are looked up from the folder of the link and not from the
  // current one: link2.csv leads to link1.csv and that to real/rows.csv.
  fs::create_symlink("real/rows.csv", dir / "link1.csv");
  fs::create_symlink("link1.csv", dir / "link2.csv");
  o.csv = (dir / "link2.csv").string();
  EXPECT_EQ(Batch(o), 0) << err.str();
  EXPECT_TRUE(fs::is_symlink(dir / "link1.csv") && fs::is_symlink(dir / "link2.csv"));
  EXPECT_EQ(ReadAll(dir / "real/rows.csv"), expected);
  // A new file put in the place of the old one would get a mode of its own. 0640 differs from the
  // usual 0644, so a mode that was not carried over shows up.
  EXPECT_EQ(fs::status(dir / "real/rows.csv").permissions(), fs::perms(0640));  // the mode is kept
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), {}), 1);          // no temporary left

  // A FIFO with a reader: the rows go through it and it stays a FIFO.
  const fs::path fifo = dir / "rows.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader is started before the batch because a FIFO needs both ends: opening one to write
  // waits, or fails in non-blocking mode, while nobody reads.
  FifoReader reader(fifo.string());
  ASSERT_TRUE(reader.Opened());
  o.csv = fifo.string();
  EXPECT_EQ(Batch(o), 0) << err.str();
  const std::string got = reader.Wait();
  EXPECT_EQ(got, expected);
  struct stat st{};
  // lstat looks at the name itself and does not follow links, so it tells what now stands at that
  // path.
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // A device node of our own (the null device's numbers), where one can be made.
  const fs::path node = dir / "null-device";
  // Making a device node takes a privilege that ordinary users lack, so without it this part is
  // passed over and the test still succeeds.
  if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
    o.csv = node.string();
    EXPECT_EQ(Batch(o), 0) << err.str();
    ASSERT_EQ(::lstat(node.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device was replaced by a file";
  }
}

TEST_F(BatchTest, AnOutputThatCannotBeUsedEndsTheBatchBeforeMeasuring) {
  const std::string doc = Svg("docs/in.svg", 2);
  // The contents are kept to show, after each case, that the refused batch did not write to the
  // document.
  const std::string before = ReadAll(doc);
  fs::create_symlink(doc, dir / "alias.svg");
  fs::create_directories(dir / "a-folder");
  // Used as a target of two options at once. It must never come to exist, since a batch that is
  // refused may not leave a half-made output.
  const std::string rows = (dir / "rows.out").string();
  const struct {
    std::vector<std::string> paths;
    std::string csv, xlsx, html, says;
  } cases[] = {
      {{doc}, doc, "", "", "is one of the documents measured"},
      {{doc}, (dir / "alias.svg").string(), "", "", "is one of the documents measured"},             // through a link
      {{doc}, (dir / "docs/../docs/./in.svg").string(), "", "", "is one of the documents measured"},  // another spelling
      {{(dir / "docs").string()}, doc, "", "", "is one of the documents measured"},                  // found in a folder
      {{(dir / "alias.svg").string()}, doc, "", "", "is one of the documents measured"},
      {{doc}, "", doc, "", "--xlsx " + doc + ": is one of the documents measured"},
      {{doc}, "", "", (dir / "alias.svg").string(), "--html " + (dir / "alias.svg").string() + ": is one of"},
      {{doc}, rows, rows, "", "is written by another option too"},
      {{doc}, (dir / "a-folder").string(), "", "", "is a folder"},
      {{doc}, (dir / "missing/rows.csv").string(), "", "", "cannot be written (no folder"},
  };
  // The document is reached by its own path, through a link, by a detour and from a folder. The
  // refusal must depend on which file is meant, not on how its path is spelled.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.csv + " " + c.xlsx + " " + c.html);
    auto o = Options(c.paths);
    o.csv = c.csv;
    o.xlsx = c.xlsx;
    o.html = c.html;
    o.fault = "hang:in.svg";  // measuring would take the whole time limit
    EXPECT_EQ(Batch(o), 2);
    // For the workbook and the page the expected text begins with the option's name, which tells
    // the user which of several outputs was refused.
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    EXPECT_EQ(ReadAll(doc), before);
    EXPECT_FALSE(fs::exists(rows));
  }
}

TEST_F(BatchTest, MoreJobsThanTheOpenFileLimitAllowsWaitForAFreeWorker) {
  std::vector<std::string> args = {"--root=" + (dir / "root").string(), "--jobs", "500",
                                   "--csv", (dir / "rows.csv").string(), "batch"};
  for (int i = 0; i < 40; ++i) args.push_back(Svg("f" + std::to_string(i) + ".svg", 1));
  // The batch runs as a program of its own, so the limit of 64 open files does not hinder the
  // test. 500 jobs for 40 files would start up to 40 workers, and the descriptors that link them
  // to the batch have to fit in that limit.
  EXPECT_EQ(ExitCode(StartRalo(args, dir / "output", 64)), 0) << ReadAll(dir / "output");
  const std::string csv = ReadAll(dir / "rows.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 42) << csv;  // the header, 40 rows, the totals
  // An error about a worker would name it in small letters. The folder's name also holds "Worker",
  // from the test's name, but with a capital, so the paths in the rows do not match.
  EXPECT_EQ(csv.find("worker"), std::string::npos) << csv;
}

TEST_F(BatchTest, AWorkerEndsWithItsBatch) {
  // The limit of 300 s is far above the 20 s of WaitFor, so a worker that ends in time ended
  // because of its batch and not because of the time limit.
  const pid_t batch = StartRalo({"--root=" + (dir / "root").string(), "--batch-fault=hang:hang.svg", "--timeout",
                                 "300", "batch", Svg("hang.svg", 1)},
                                dir / "output");
  std::vector<pid_t> workers;
  // The batch may be killed only once it has a worker; before that there would be nothing to
  // watch.
  ASSERT_TRUE(WaitFor([&] { return !(workers = Children(batch)).empty(); }));
  ::kill(batch, SIGKILL);
  // SIGKILL gives the batch no chance to stop its workers. Reaping it here removes its zombie; the
  // workers are not children of the test, so they are watched through /proc.
  ExitCode(batch);
  for (pid_t w : workers) EXPECT_TRUE(WaitFor([&] { return Ended(w); })) << "worker " << w << " outlived its batch";

  // A worker whose parent ended before it could arrange to end with it ends at once.
  const pid_t orphan = StartRalo({"--root=" + (dir / "root").string(), "--batch-worker=1"}, dir / "orphan");
  EXPECT_EQ(ExitCode(orphan), 1);
}

TEST_F(BatchTest, NamesReachTheTerminalEscapedAndJsonKeepsTheirBytes) {
  // The first name holds an escape sequence that sets the window title in many terminals. The
  // bytes FF and FE in the others never occur in valid UTF-8, so those names have no exact form in
  // JSON.
  const std::string hostile = Svg("t\x1B]0;owned\x07\r.svg", 1);
  const std::string bad1 = Svg("x\xFF.svg", 1), bad2 = Svg("x\xFE.svg", 1);
  auto o = Options({hostile, bad1, bad2});
  ASSERT_EQ(Batch(o), 0) << err.str();
  // A line feed is the one control character allowed, as it ends the rows. The cast is needed
  // because bytes from 0x80 are negative where char is signed.
  for (const char c : out.str()) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
  EXPECT_NE(out.str().find("t\\e]0;owned\\x07\\r.svg"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("x\\xff.svg"), std::string::npos) << out.str();

  o.json = true;
  ASSERT_EQ(Batch(o), 0) << err.str();
  const nlohmann::json rows = Rows();
  // Turns two hex digits into one byte: "78ff" gives an x and the byte FF. A row without fileBytes
  // gives an empty name.
  auto bytes = [](const nlohmann::json& row) {
    const std::string hex = row.value("fileBytes", "");
    std::string name;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) name += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return name;
  };
  EXPECT_EQ(rows[0]["file"], hostile);  // valid UTF-8: as it is, no bytes needed
  EXPECT_FALSE(rows[0].contains("fileBytes"));
  // The replacement character makes the two names look alike, so the shown name alone cannot tell
  // which file a row belongs to. The bytes can.
  EXPECT_EQ(rows[1]["file"], rows[2]["file"]);  // both read x\ufffd.svg
  EXPECT_EQ(bytes(rows[1]), bad1);
  EXPECT_EQ(bytes(rows[2]), bad2);

  // The progress line: no control character but its own carriage returns, cut on a character.
  std::ostringstream line;
  cli::BatchProgress progress(line, 1, true);
  std::string longName = "\x1B[2J";
  // Each é takes two bytes, so the name has 4 + 200 bytes but 104 characters. A cut by bytes could
  // split a character, and a width counted in bytes would be wrong.
  for (int i = 0; i < 100; ++i) longName += "\xC3\xA9";
  progress.Show(0, longName);
  const std::string shown = line.str();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], '\r');
  for (const char c : shown.substr(1)) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
  // ValidUtf8 leaves a valid text as it is, so equality shows that no character was cut in half.
  EXPECT_EQ(base::ValidUtf8(shown), shown);
  // The extra 1 is for the carriage return at the start, which takes no column on the screen.
  EXPECT_LE(base::CharacterCount(shown), cli::BatchProgress::kWidth + 1);
}

TEST_F(BatchTest, BadArgumentsAndTheProgressLine) {
  // Exit code 2 stands for a call that cannot be carried out, as opposed to 1 for a file that
  // failed; a batch with no paths is such a call.
  auto o = Options({});
  EXPECT_EQ(Batch(o), 2);
  o = Options({Svg("x.svg", 1)});
  o.jobs = -1;
  EXPECT_EQ(Batch(o), 2);
  // The job count is put right before the time limit is spoiled, so that each refusal has a single
  // cause.
  o.jobs = 1;
  o.timeout = 0;
  EXPECT_EQ(Batch(o), 2);
  o.timeout = 120;
  // The last two batches differ in this switch alone: with it the counter goes to the error
  // stream, and without it that stream stays empty while the rows still appear in the output.
  o.progress = true;
  EXPECT_EQ(Batch(o), 0);
  EXPECT_NE(err.str().find("[1/1]"), std::string::npos) << err.str();
  o.progress = false;
  EXPECT_EQ(Batch(o), 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_NE(out.str().find("x.svg"), std::string::npos);
}

}  // namespace
