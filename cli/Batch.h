// ralo batch: many documents measured with the Length, Area and Cost tools, one row each, every
// document in a worker process of its own (the core's state is library-wide, as the DLL's is).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct BatchOptions {
  std::string root;
  std::vector<std::string> paths;
  int jobs = 0;         // 0: one per core
  double timeout = 120;  // seconds a worker may take
  std::string csv;      // write the rows to this file instead of printing them
  bool json = false;
  std::string self;     // the ralo program the workers run
  bool progress = false;  // show a progress line on the error stream (when it is a terminal)
  // A test hook: "crash:NAME" or "hang:NAME" makes the worker of the file named NAME fail so.
  std::string fault;
};

// One document's row. The figures are those the tools show: the length in millimetres, the net
// area in square millimetres, and the totals row of the cost window.
struct BatchRow {
  std::string file;
  std::optional<double> shapes, notCurves, length, area, materialQuantity, materialCost, serviceQuantity,
      serviceCost, totalCost;
  std::string error;  // empty when the document was measured
};

// The .svg and .svgz files of the paths: files as named, folders searched recursively in sorted
// order.
std::vector<std::string> BatchFiles(const std::vector<std::string>& paths);

// Runs the batch; returns the exit code (0 every file measured, 1 some failed, 2 bad arguments).
int RunBatch(const BatchOptions& o, std::ostream& out, std::ostream& err);

// The worker: measures one document and prints its row as one JSON object. Returns 0.
int MeasureDocument(const std::string& root, const std::string& file, const std::string& fault, std::ostream& out);

// The rows as CSV, as a text table and as a JSON array.
std::string BatchCsv(const std::vector<BatchRow>& rows);
std::string BatchTable(const std::vector<BatchRow>& rows);
std::string BatchJson(const std::vector<BatchRow>& rows);

}  // namespace cli
