/*
 * Turns the options of a batch into a flat list of files, has worker processes measure them,
 * prices the rows and writes them out. RunBatch refuses bad options, lists and output targets with
 * code 2 before it starts a worker; later failures give code 1 and leave the other results
 * standing. The files and their price choices stay in two vectors with a shared index, from
 * discovery until the measured rows come back.
 */
#include "Batch.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "BatchPool.h"
#include "BatchQuote.h"
#include "Session.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// Looks at the first character alone; RunBatch refuses a longer text before it first calls this.
char Decimal(const BatchOptions& o) { return o.decimal.empty() ? '.' : o.decimal[0]; }

// Whether the rows carry the quote's columns: when the batch chose prices or copies.
bool Quoted(const BatchOptions& o) {
  return !o.material.empty() || !o.service.empty() || !o.list.empty() || o.copies != 1;
}

}  // namespace

// The lambdas copy the separator and the quoted flag, so the targets do not depend on the options'
// lifetime. Targets are checked and written in the order they are added here.
std::vector<OutputTarget> BatchTargets(const BatchOptions& o) {
  std::vector<OutputTarget> targets;
  const char decimal = Decimal(o);
  const bool quoted = Quoted(o);
  if (!o.csv.empty())
    targets.push_back({"--csv", o.csv, [=](const std::vector<BatchRow>& rows) { return QuotedBatchCsv(rows, quoted, decimal); }});
  if (!o.xlsx.empty())
    targets.push_back({"--xlsx", o.xlsx, [=](const std::vector<BatchRow>& rows) {
                         std::string why;
                         std::string bytes = QuoteXlsx(BatchQuote(rows, quoted), why);
                         // The render function returns bytes alone, so a failed workbook reports
                         // its reason by throwing; RunBatch catches it for that one target.
                         if (bytes.empty()) throw std::runtime_error(why);
                         return bytes;
                       }});
  if (!o.html.empty())
    targets.push_back({"--html", o.html, [=](const std::vector<BatchRow>& rows) { return QuoteHtml(BatchQuote(rows, quoted), decimal); }});
  return targets;
}

int RunBatch(const BatchOptions& given, std::ostream& out, std::ostream& err) {
  // A copy, because the defaults for jobs, root and self are filled in below.
  BatchOptions o = given;
  if (o.paths.empty() && o.list.empty()) {
    err << "ralo: batch needs at least one file or folder, or a --list\n";
    return 2;
  }
  if (o.jobs < 0) {
    err << "ralo: --jobs takes a positive number of files measured at once\n";
    return 2;
  }
  // Written as a negation so that NaN is refused as well as zero and negatives.
  if (!(o.timeout > 0)) {
    err << "ralo: --timeout takes a positive number of seconds\n";
    return 2;
  }
  // hardware_concurrency may return 0 when the count is unknown; the maximum keeps at least one
  // worker.
  if (o.jobs == 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::error_code ec;
  if (o.root.empty()) o.root = DefaultRoot();
  if (o.self.empty()) o.self = fs::read_symlink("/proc/self/exe", ec).string();
  // The error code is not looked at: the folder test that follows decides, and a folder that
  // already exists passes it.
  fs::create_directories(o.root, ec);
  if (!fs::is_directory(o.root, ec)) {
    err << "ralo: --root " << o.root << ": not a folder that can be used\n";
    return 2;
  }
  // A digit, sign, exponent letter or blank would make the numbers ambiguous: "," passes, while
  // "5", "e" and ",," are refused.
  if (!o.decimal.empty() && (o.decimal.size() != 1 || std::string_view("0123456789+-eE \t\r\n\f\v").find(o.decimal[0]) != std::string_view::npos)) {
    err << "ralo: --decimal takes one character that cannot be part of a number\n";
    return 2;
  }
  if (o.copies < 1) {
    err << "ralo: --copies takes a whole number of copies, from 1\n";
    return 2;
  }
  // The jobs: the paths named, then the jobs list's, each file with its copies and entries.
  PriceChoice defaults{o.material, o.service, o.copies};
  std::vector<BatchJob> jobs;
  for (const std::string& p : o.paths) jobs.push_back({p, defaults});
  if (std::string why; !o.list.empty() && !ReadJobList(o.list, defaults, jobs, why)) {
    err << "ralo: " << why << "\n";
    return 2;
  }
  std::vector<std::string> files;
  std::vector<PriceChoice> choices;
  // A folder expands to many files, so its job's choice is repeated for each: a folder of three
  // documents adds three entries to both vectors, and choices[k] stays the choice of files[k].
  for (const BatchJob& job : jobs)
    for (const std::string& f : BatchFiles({job.path})) files.push_back(f), choices.push_back(job.choice);
  if (files.empty()) {
    err << "ralo: batch found no documents"
        << (o.paths.empty() ? " in the jobs list" : " in " + o.paths.front() + (o.paths.size() > 1 ? " and the other paths" : ""))
        << "\n";
    return 2;
  }
  if (std::string why; !ResolveChoices(o.root, Decimal(o), choices, why)) {
    err << "ralo: " << why << "\n";
    return 2;
  }
  const std::vector<OutputTarget> targets = BatchTargets(o);
  std::vector<std::string> inputs = files;
  // The jobs list counts as an input too, so an output that names it is refused instead of
  // replacing it.
  if (!o.list.empty()) inputs.push_back(o.list);
  if (std::string why; !CheckOutputTargets(targets, inputs, why)) {
    err << "ralo: " << why << "\n";
    return 2;
  }

  BatchProgress progress(err, files.size(), o.progress);
  progress.Show(0, files.empty() ? "" : files[0]);
  PoolOptions pool{o.self, o.root, o.fault, static_cast<size_t>(o.jobs), o.timeout};
  pool.choices = choices;
  pool.pictures = !o.html.empty();
  pool.decimal = o.decimal;
  // Rows without a chosen material or service show the name of the first entry instead of a blank.
  const auto [firstMaterial, firstService] = FirstEntries(o.root);
  std::vector<BatchRow> rows;
  size_t i = 0;
  for (auto& perFile : MeasureInWorkers(files, pool, [&](size_t done, const std::string& current) {
         progress.Show(done, current);
       })) {
    // Relies on one result per file, in the order of the files. A document with three pages gives
    // three rows in one result, and all three take the same choice, so the index moves once per
    // file and not per row.
    const PriceChoice& c = choices[i++];
    for (BatchRow& r : perFile) {
      ApplyCopies(r, c.copies);
      r.material = c.material.empty() ? firstMaterial : c.material;
      r.service = c.service.empty() ? firstService : c.service;
      rows.push_back(std::move(r));
    }
  }
  progress.Clear();

  // One row that was not measured makes the code 1, but the outputs are still written with every
  // row in them.
  int rc = std::all_of(rows.begin(), rows.end(), [](const BatchRow& r) { return r.Measured(); }) ? 0 : 1;
  for (const OutputTarget& t : targets) {
    std::string why;
    // A target that fails to render or to write is reported and the loop goes on, so the remaining
    // files are still produced.
    try {
      if (WriteOutputTarget(t, rows, why)) continue;
    } catch (const std::exception& e) {
      why = t.option + " " + t.path + ": " + e.what();
    }
    err << "ralo: " << why << "\n";
    rc = 1;
  }
  if (targets.empty()) out << (o.json ? BatchJson(rows) : BatchTable(rows, Quoted(o), Decimal(o))) << std::flush;
  return rc;
}

}  // namespace cli
