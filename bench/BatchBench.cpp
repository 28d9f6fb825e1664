// ralo batch on 400 generated documents of 200 to 2,000 path points: one worker at a time against
// one worker per core, in one run side by side. The speed-up counter is the ratio of the two.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "Batch.h"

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

}  // namespace
