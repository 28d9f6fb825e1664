// Huge documents end to end through `ralo`, each at n and 10 n: the time and the peak memory of
// one run. Every run is a child process of its own, so its peak memory is its own.
// Cases: 0 top-level items (area), 1 cost rows sorted by name (cost), 2 and 3 one path of n points
// (length, area), 4 groups nested n deep (area), 5 a compound path of n sub-paths (area), 6 one
// group of n items (length).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../tests/unit/HugeDocuments.h"
#include "Session.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  double seconds = 0;
  double peakMiB = 0;
  bool ok = false;
};

// Runs the tool on the document in a child process; its wall time and peak resident memory.
Result RunChild(const std::string& root, const std::string& doc, const std::string& tool) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    cli::Options o;
    o.root = root;
    o.doc = doc;
    o.tool = tool;
    std::ostringstream out, err;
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
  double peak = 0;
  for (auto _ : state) {
    const Result r = RunChild((dir / "root").string(), doc, tool);
    if (!r.ok) state.SkipWithError("ralo failed");
    state.SetIterationTime(r.seconds);
    peak = std::max(peak, r.peakMiB);
  }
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

}  // namespace
