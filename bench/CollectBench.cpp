// A 100,000-point SVG collected and flattened by `ralo collect`, end to end.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "Session.h"

namespace {

// Measures the collection twice: the whole command on a generated SVG, for wall time and peak
// memory, and the collector alone on a simulated editor, for its automation calls per path point.
// The first goes through a temporary directory that it deletes at the end. The second registers
// its own platform and application factory in process-wide state, runs the collector against them,
// and unregisters both before they go out of scope.
std::string MakeSvg(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "points100k.svg").string();
  std::ofstream out(path);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000mm\" height=\"1000mm\" viewBox=\"0 0 1000 1000\">\n";
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1000);
  // 1,000 closed paths of 100 points: cubic segments, some rings inside others.
  for (int p = 0; p < 1000; ++p) {
    out << "<path id=\"p" << p << "\" d=\"M" << u(rng) << ',' << u(rng);
    // The M above is the first point, so 99 cubics follow it: 1,000 paths x (1 + 99) = 100,000
    // points.
    for (int i = 1; i < 100; ++i)
      out << " C" << u(rng) << ',' << u(rng) << ' ' << u(rng) << ',' << u(rng) << ' ' << u(rng) << ',' << u(rng);
    out << " Z\"/>\n";
  }
  out << "</svg>\n";
  // The stream's destructor flushes and closes the file on return, so it is complete before the
  // first timed run reads it.
  return path;
}

void Collect_Svg100k(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "ralo-bench-collect";
  const std::string svg = MakeSvg(dir);
  cli::Options o;
  o.root = (dir / "root").string();
  o.doc = svg;
  o.tool = "collect";
  o.json = true;
  for (auto _ : state) {
    std::ostringstream out, err;
    if (cli::Run(o, out, err) != 0) state.SkipWithError(err.str().c_str());
    benchmark::DoNotOptimize(out.str().size());
  }
  // The high-water mark of the whole process so far, in KiB on Linux, so benchmarks run earlier in
  // the same process count too.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = usage.ru_maxrss / 1024.0;
  std::filesystem::remove_all(dir);
}
BENCHMARK(Collect_Svg100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

#include "Automation.h"
#include "Fixtures.h"
#include "illustrator/CollectorForm.h"
#include "illustrator/Session.h"
#include "peers/headless/HeadlessPlatform.h"

namespace {

// Automation calls the collection makes per path point, counted by the simulated editor.
void Collect_CallsPerPoint(benchmark::State& state) {
  headless::HeadlessPlatform platform((std::filesystem::temp_directory_path() / "ralo-bench-calls").string());
  platform::SetCurrent(&platform);
  host::Editor editor;
  std::vector<host::PathPoint> pts;
  for (int i = 0; i < 10000; ++i) pts.push_back({i * 1.0, (i % 13) * 1.0, i - 0.3, 0, i + 0.3, 1, 1, 0});
  editor.document = host::fixtures::Selected({host::Item::Path(pts, true)});
  host::EditorFactory factory(editor);
  illustrator::SetApplicationFactory(&factory);
  illustrator::ResetSession();
  for (auto _ : state) {
    // Reset in each iteration, so the total covers the last run alone: 50,000 calls over 10,000
    // points would give 5, not 15 after three iterations.
    editor.faults.calls.clear();
    editor.faults.total = 0;
    illustrator::SetCollectOptions(true, true);
    illustrator::RunCollector(1);
  }
  state.counters["calls_per_point"] = static_cast<double>(editor.faults.total) / static_cast<double>(pts.size());
  // The collected shapes and the session are global and would outlast this function's editor; the
  // factory and platform pointers would dangle once it returns.
  illustrator::ShapeData = {};
  illustrator::ResetSession();
  illustrator::SetApplicationFactory(nullptr);
  platform::SetCurrent(nullptr);
}
BENCHMARK(Collect_CallsPerPoint)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
