// Huge documents end to end through `ralo`, each at n and 10 n: the time and the peak memory of
// one run. Every run is a child process of its own, so its peak memory is its own.
// Cases: 0 top-level items (area), 1 cost rows sorted by name (cost), 2 and 3 one path of n points
// (length, area), 4 groups nested n deep (area), 5 a compound path of n sub-paths (area), 6 one
// group of n items (length). Besides: Replace over n and 10 n shapes, and with a master of many
// points; the peak memory per top-level item of length, area, cost and collect.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "../tests/unit/HugeDocuments.h"
#include "Session.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  double seconds = 0;
  double peakMiB = 0;
  bool ok = false;
};

// Output that is dropped as it is written, as a terminal or a pipe takes it: the child's peak is
// the command's own, not that of a copy of what it printed.
struct Discard : std::streambuf {
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Runs the command in a child process; its wall time and peak resident memory.
Result RunChild(const cli::Options& o) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    Discard sink;
    std::ostream out(&sink), err(&sink);
    ::_exit(cli::Run(o, out, err));
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Result r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peakMiB = usage.ru_maxrss / 1024.0;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// Runs the tool in a child process once per iteration, timed by the child's own clock; the
// highest peak memory of the runs, in MiB.
double TimedRuns(benchmark::State& state, const cli::Options& o) {
  double peak = 0;
  for (auto _ : state) {
    const Result r = RunChild(o);
    if (!r.ok) state.SkipWithError("ralo failed");
    state.SetIterationTime(r.seconds);
    peak = std::max(peak, r.peakMiB);
  }
  return peak;
}

double TimedRuns(benchmark::State& state, const std::string& root, const std::string& doc, const std::string& tool) {
  cli::Options o;
  o.root = root;
  o.doc = doc;
  o.tool = tool;
  return TimedRuns(state, o);
}

enum Kind { kItems, kCostRows, kWaveLength, kWaveArea, kNested, kCompound, kGroup };

void Huge(benchmark::State& state) {
  const auto kind = static_cast<Kind>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const fs::path dir = fs::temp_directory_path() / ("ralo-bench-huge-" + std::to_string(::getpid()));
  fs::create_directories(dir / "root" / "ini" / "AI" / "Cost");
  fs::create_directories(dir / "root" / "ini" / "AI" / "Scale");
  std::ofstream(dir / "root" / "ini" / "AI" / "Cost" / "Config.ini") << "[eCOST]\r\necSort=1\r\n";
  std::ofstream(dir / "root" / "ini" / "AI" / "Scale" / "Config.ini") << "[Units]\r\nesUnits=0\r\n";
  std::string doc, tool;
  switch (kind) {
    case kItems: doc = huge::WriteItems(dir / "doc.svg", n), tool = "area"; break;
    case kCostRows: doc = huge::WriteItems(dir / "doc.svg", n), tool = "cost"; break;
    case kWaveLength: doc = huge::WriteWave(dir / "doc.svg", n), tool = "length"; break;
    case kWaveArea: doc = huge::WriteWave(dir / "doc.svg", n), tool = "area"; break;
    case kNested: doc = huge::WriteNested(dir / "doc.svg", n), tool = "area"; break;
    case kCompound: doc = huge::WriteCompound(dir / "doc.svg", n), tool = "area"; break;
    case kGroup: doc = huge::WriteItems(dir / "doc.svg", n, true), tool = "length"; break;
  }
  const double fileMiB = static_cast<double>(fs::file_size(doc)) / (1 << 20);
  const double peak = TimedRuns(state, (dir / "root").string(), doc, tool);
  state.counters["n"] = n;
  state.counters["file_MiB"] = fileMiB;
  state.counters["peak_MiB"] = peak;
  // What one element (item, point, group, sub-path, row) costs at the peak.
  state.counters["peak_bytes_per_n"] = peak * (1 << 20) / n;
  fs::remove_all(dir);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"case", "n"});
  for (long kind : {kItems, kCostRows, kNested, kCompound, kGroup}) b->Args({kind, 10000})->Args({kind, 100000});
  for (long kind : {kWaveLength, kWaveArea}) b->Args({kind, 100000})->Args({kind, 1000000});
}
BENCHMARK(Huge)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// A master (a closed path of `points` corners) and n squares above it.
std::string WriteReplace(const fs::path& path, int n, int points) {
  std::ofstream out(path, std::ios::binary);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000mm\" height=\"1000mm\" viewBox=\"0 0 1000 1000\">\n"
         "<path id=\"master\" d=\"M0 0";
  for (int i = 1; i < points; ++i) out << " L" << 2.0 * i / points << " " << (i % 2 ? 0.5 : 0.0);
  out << " Z\"/>\n";
  for (int i = 0; i < n; ++i)
    out << "<rect id=\"i" << i << "\" x=\"" << i % 1000 << "\" y=\"" << i / 1000 % 1000 + 2
        << "\" width=\"1\" height=\"1\"/>\n";
  out << "</svg>\n";
  return path.string();
}

// Replace of n shapes by copies of the master, written out (each copy gets a fresh id made from
// the master's): the simulated editor's deletions and places, and the writer's copies.
void Replace(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), points = static_cast<int>(state.range(1));
  const fs::path dir = fs::temp_directory_path() / ("ralo-bench-replace-" + std::to_string(::getpid()));
  fs::create_directories(dir / "root");
  cli::Options o;
  o.root = (dir / "root").string();
  o.doc = WriteReplace(dir / "doc.svg", n, points);
  o.out = (dir / "out.svg").string();
  o.tool = "replace";
  o.select = "master";
  o.presses = {"SpeedButton2", "SpeedButton3"};
  o.reselects = {{1, "all"}};  // the master among them is left as it is
  const double peak = TimedRuns(state, o);
  state.counters["shapes"] = n;
  state.counters["master_points"] = points;
  state.counters["peak_MiB"] = peak;
  fs::remove_all(dir);
}
BENCHMARK(Replace)
    ->ArgNames({"shapes", "points"})
    ->Args({10000, 4})
    ->Args({100000, 4})
    ->Args({100, 10000})
    ->Args({1000, 10000})
    ->Args({100, 100000})  // copies share the master's points: the peak grows with the shapes,
    ->Args({1000, 100000})  // not with 1,000 x the master
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The peak memory of a tool on n top-level items, per item beyond the file itself.
void PerItem(benchmark::State& state) {
  static const char* tools[] = {"length", "area", "cost", "collect"};
  const std::string tool = tools[state.range(0)];
  const int n = static_cast<int>(state.range(1));
  const fs::path dir = fs::temp_directory_path() / ("ralo-bench-per-item-" + std::to_string(::getpid()));
  fs::create_directories(dir / "root" / "ini" / "AI" / "Scale");
  std::ofstream(dir / "root" / "ini" / "AI" / "Scale" / "Config.ini") << "[Units]\r\nesUnits=0\r\n";
  const std::string doc = huge::WriteItems(dir / "doc.svg", n);
  const double fileBytes = static_cast<double>(fs::file_size(doc));
  const double peak = TimedRuns(state, (dir / "root").string(), doc, tool);
  state.counters["items"] = n;
  state.counters["peak_MiB"] = peak;
  state.counters["bytes_per_item_beyond_file"] = (peak * (1 << 20) - fileBytes) / n;
  fs::remove_all(dir);
}
BENCHMARK(PerItem)
    ->ArgNames({"tool", "items"})
    ->ArgsProduct({{0, 1, 2, 3}, {100000, 1000000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

namespace {

// `--out` on n top-level items (PerItem's document), written as read (length changes nothing)
// or compressed: the peak memory beside that of the same run without --out.
void Out(benchmark::State& state) {
  static const char* targets[] = {"", "out.svg", "out.svgz"};
  const std::string target = targets[state.range(0)];
  const int n = static_cast<int>(state.range(1));
  const fs::path dir = fs::temp_directory_path() / ("ralo-bench-out-" + std::to_string(::getpid()));
  fs::create_directories(dir / "root");
  cli::Options o;
  o.root = (dir / "root").string();
  o.doc = huge::WriteItems(dir / "doc.svg", n);
  if (!target.empty()) o.out = (dir / target).string();
  o.tool = "length";
  const double peak = TimedRuns(state, o);
  state.counters["items"] = n;
  state.counters["peak_MiB"] = peak;
  fs::remove_all(dir);
}
BENCHMARK(Out)
    ->ArgNames({"out", "items"})  // out: 0 none, 1 .svg, 2 .svgz
    ->ArgsProduct({{0, 1, 2}, {100000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
