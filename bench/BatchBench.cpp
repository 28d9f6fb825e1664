// ralo batch on 400 generated documents of 200 to 2,000 path points: one worker at a time against
// one worker per core, in one run side by side. The speed-up counter is the ratio of the two.
// And batches of 40 and 400 tiny documents with one worker that measures file after file, beside
// a process per file: the fixed cost per file and how the time grows from n to 10 n.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "Batch.h"
#include "BatchPool.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Documents() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "ralo-batch-bench";
    fs::remove_all(d);
    fs::create_directories(d / "docs");
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 500);
    for (int i = 0; i < 400; ++i) {
      const int points = 200 + i * 1800 / 399;
      std::ostringstream svg;
      svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"500mm\" height=\"500mm\" viewBox=\"0 0 500 500\">";
      // Closed paths of 50 points each: a cubic to every point.
      for (int done = 0; done < points;) {
        const int n = std::min(50, points - done);
        svg << "<path fill=\"#" << std::hex << (rng() & 0xFFFFFF) << std::dec << "\" d=\"M" << u(rng) << "," << u(rng);
        for (int k = 1; k < n; ++k)
          svg << " C" << u(rng) << "," << u(rng) << " " << u(rng) << "," << u(rng) << " " << u(rng) << "," << u(rng);
        svg << " Z\"/>";
        done += n;
      }
      svg << "</svg>";
      char name[32];
      std::snprintf(name, sizeof name, "doc%03d.svg", i);
      std::ofstream(d / "docs" / name) << svg.str();
    }
    return d;
  }();
  return dir;
}

double jobsOneSeconds = 0;

void Batch(benchmark::State& state) {
  const fs::path& dir = Documents();
  cli::BatchOptions o;
  o.root = (dir / "root").string();
  o.self = RALO_BIN;
  o.paths = {(dir / "docs").string()};
  o.jobs = static_cast<int>(state.range(0));
  o.csv = (dir / "rows.csv").string();
  std::ostringstream out, err;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (cli::RunBatch(o, out, err) != 0) state.SkipWithError(("the batch failed: " + err.str()).c_str());
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (o.jobs == 1) jobsOneSeconds = seconds;
  state.counters["jobs"] = o.jobs;
  state.counters["files_per_s"] = 400 / seconds;
  if (o.jobs > 1 && jobsOneSeconds > 0) {
    state.counters["speedup"] = jobsOneSeconds / seconds;
    state.counters["speedup_per_core"] = jobsOneSeconds / seconds / o.jobs;
  }
}
BENCHMARK(Batch)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// n documents of one small closed path each.
fs::path TinyDocuments(int n) {
  const fs::path d = fs::temp_directory_path() / ("ralo-batch-bench-tiny-" + std::to_string(n));
  if (fs::exists(d / "done")) return d;
  fs::remove_all(d);
  fs::create_directories(d / "docs");
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "t%04d.svg", i);
    std::ofstream(d / "docs" / name) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                                        "viewBox=\"0 0 100 100\"><rect x=\"" << i % 50 << "\" y=\"10\" width=\"20\" height=\"30\"/></svg>";
  }
  std::ofstream(d / "done") << "";
  return d;
}

// Seconds of the last run of each (files, files per worker), for the ratios.
std::map<std::pair<int, int>, double> tinySeconds;

// Arguments: the number of files, and the files one worker measures (0: all; 1: a process per file).
void TinyBatch(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int perWorker = static_cast<int>(state.range(1));
  const fs::path dir = TinyDocuments(n);
  const std::vector<std::string> files = cli::BatchFiles({(dir / "docs").string()});
  cli::PoolOptions o;
  o.self = RALO_BIN;
  o.root = (dir / "root").string();
  o.jobs = 1;
  o.filesPerWorker = static_cast<size_t>(perWorker);
  fs::create_directories(o.root);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto rows = cli::MeasureInWorkers(files, o);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& r : rows)
      if (r.empty() || !r[0].Measured()) state.SkipWithError("a file was not measured");
  }
  tinySeconds[{n, perWorker}] = seconds;
  state.counters["files"] = n;
  state.counters["ms_per_file"] = seconds * 1000 / n;
  if (auto small = tinySeconds.find({n / 10, perWorker}); small != tinySeconds.end() && small->second > 0)
    state.counters["ratio_10n_n"] = seconds / small->second;
  if (auto single = tinySeconds.find({n, 1}); perWorker == 0 && single != tinySeconds.end() && seconds > 0)
    state.counters["process_per_file_over_staying"] = single->second / seconds;
}
// A process per file first, so that the staying worker's rows can give the ratio of the two.
BENCHMARK(TinyBatch)
    ->Args({40, 1})
    ->Args({400, 1})
    ->Args({40, 0})
    ->Args({400, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
