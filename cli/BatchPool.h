// The batch's pool of worker processes. Each worker measures files one after another; the parent
// gives a worker its next file when it has answered the last one, and waits on the workers'
// pipes and on their exits (never on a timer). A worker that crashes or takes longer than the
// time limit is ended and replaced, and only the file it was on gets an error row.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "BatchRow.h"
#include "QuotePricing.h"

namespace cli {

struct PoolOptions {
  std::string self;   // the ralo program the workers run
  std::string root;   // their --root
  std::string fault;  // their test hook (BatchWorker.h)
  size_t jobs = 1;    // workers at most
  double timeout = 120;  // seconds one file may take
  // A worker ends after this many files and a fresh one takes its place; 0: it measures until the
  // files run out. (1 is a process per file: the benchmark compares the two.)
  size_t filesPerWorker = 0;
  // The price entries each file is priced with (parallel to the files; none: the lists' first),
  // and whether each row carries a picture of what was measured.
  std::vector<PriceChoice> choices;
  // The locale's decimal separator the workers read the settings and price files with ("": ".").
  std::string decimal;
  bool pictures = false;
};

// Called after each file with the number done and a file still being measured (or empty).
using PoolProgress = std::function<void(size_t done, const std::string& current)>;

// The rows of each file, in the order of `files`; a file whose worker failed gets one error row.
std::vector<std::vector<BatchRow>> MeasureInWorkers(const std::vector<std::string>& files, const PoolOptions& o,
                                                    const PoolProgress& progress = {});

// The most workers the open-file limit leaves room for (at least 1), given what is open now.
size_t WorkersTheFileLimitAllows();

}  // namespace cli
