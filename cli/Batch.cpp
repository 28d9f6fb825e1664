#include "Batch.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <thread>

#include "BatchPool.h"
#include "Session.h"

namespace cli {

namespace fs = std::filesystem;

std::vector<OutputTarget> BatchTargets(const BatchOptions& o) {
  std::vector<OutputTarget> targets;
  if (!o.csv.empty()) targets.push_back({"--csv", o.csv, BatchCsv});
  return targets;
}

int RunBatch(const BatchOptions& given, std::ostream& out, std::ostream& err) {
  BatchOptions o = given;
  if (o.paths.empty()) {
    err << "ralo: batch needs at least one file or folder\n";
    return 2;
  }
  if (o.jobs < 0) {
    err << "ralo: --jobs takes a positive number of files measured at once\n";
    return 2;
  }
  if (!(o.timeout > 0)) {
    err << "ralo: --timeout takes a positive number of seconds\n";
    return 2;
  }
  if (o.jobs == 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::error_code ec;
  if (o.root.empty()) o.root = DefaultRoot();
  if (o.self.empty()) o.self = fs::read_symlink("/proc/self/exe", ec).string();
  fs::create_directories(o.root, ec);
  if (!fs::is_directory(o.root, ec)) {
    err << "ralo: --root " << o.root << ": not a folder that can be used\n";
    return 2;
  }
  const std::vector<std::string> files = BatchFiles(o.paths);
  if (files.empty()) {
    err << "ralo: batch found no documents in " << o.paths.front()
        << (o.paths.size() > 1 ? " and the other paths" : "") << "\n";
    return 2;
  }
  const std::vector<OutputTarget> targets = BatchTargets(o);
  if (std::string why; !CheckOutputTargets(targets, files, why)) {
    err << "ralo: " << why << "\n";
    return 2;
  }

  BatchProgress progress(err, files.size(), o.progress);
  progress.Show(0, files.empty() ? "" : files[0]);
  const PoolOptions pool{o.self, o.root, o.fault, static_cast<size_t>(o.jobs), o.timeout};
  std::vector<BatchRow> rows;
  for (auto& perFile : MeasureInWorkers(files, pool, [&](size_t done, const std::string& current) {
         progress.Show(done, current);
       }))
    for (BatchRow& r : perFile) rows.push_back(std::move(r));
  progress.Clear();

  int rc = std::all_of(rows.begin(), rows.end(), [](const BatchRow& r) { return r.Measured(); }) ? 0 : 1;
  for (const OutputTarget& t : targets)
    if (std::string why; !WriteOutputTarget(t, rows, why)) {
      err << "ralo: " << why << "\n";
      rc = 1;
    }
  if (targets.empty()) out << (o.json ? BatchJson(rows) : BatchTable(rows)) << std::flush;
  return rc;
}

}  // namespace cli
