// ralo batch: many documents measured with the Length, Area and Cost tools, one row each (one per
// page of a document with pages), in worker processes that measure one file after another (the
// core's state is library-wide, as the DLL's is).
//   BatchDiscovery: which files;  BatchWorker: measuring in a worker;  BatchPool: the workers;
//   BatchOutput: table, CSV, JSON, the progress line and the output files;  BatchRow: the row.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "BatchDiscovery.h"
#include "BatchOutput.h"
#include "BatchRow.h"

namespace cli {

struct BatchOptions {
  std::string root;
  std::vector<std::string> paths;
  int jobs = 0;         // 0: one per core
  double timeout = 120;  // seconds one file may take
  std::string csv;      // write the rows to this file instead of printing them
  std::string xlsx;     // ... as a workbook
  std::string html;     // ... as a page with a picture of each job
  std::string decimal;  // the separator of the numbers in the table, CSV and page ("" for ".")
  // The quote: every file priced with these entries (empty: the lists' first), times the copies;
  // a jobs list chooses them per file.
  std::string material, service, list;
  int copies = 1;
  bool json = false;
  std::string self;     // the ralo program the workers run
  bool progress = false;  // show a progress line on the error stream (when it is a terminal)
  // A test hook: "crash:NAME" or "hang:NAME" makes the worker fail so on the file named NAME.
  std::string fault;
};

// Runs the batch; returns the exit code (0 every file measured, 1 some failed or an output could
// not be written, 2 bad arguments or an output target that cannot be used, found before measuring).
int RunBatch(const BatchOptions& o, std::ostream& out, std::ostream& err);

// The files the rows are written to, as the options name them.
std::vector<OutputTarget> BatchTargets(const BatchOptions& o);

}  // namespace cli
