// What a batch gives: the rows as a text table, CSV or JSON; the progress line; and the files the
// rows are written to, every one checked before anything is measured.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "BatchRow.h"

namespace cli {

// The rows as CSV (a header line, CRLF line ends), as a text table for a terminal (names and
// errors escaped, BatchTable), and as a JSON array (BatchJson: a name that is not UTF-8 also
// carries its bytes in hex as "fileBytes").
// CSV and the table are the quote's (BatchQuote.h): the figures with their units in the header, the
// quote's columns when `quoted`, a totals row, numbers with the decimal separator given (";"
// between CSV cells when it is ",").
std::string BatchCsv(const std::vector<BatchRow>& rows);
std::string QuotedBatchCsv(const std::vector<BatchRow>& rows, bool quoted, char decimal);
std::string BatchTable(const std::vector<BatchRow>& rows, bool quoted = false, char decimal = '.');
std::string BatchJson(const std::vector<BatchRow>& rows);

// A file the rows are written to: the option that named it, its path, and its bytes.
struct OutputTarget {
  std::string option;  // "--csv"
  std::string path;
  std::function<std::string(const std::vector<BatchRow>&)> render;
};

// Every target can be written and none is one of the inputs (also through a link) or another
// target. False with the reason (one line) when one cannot be used.
bool CheckOutputTargets(const std::vector<OutputTarget>& targets, const std::vector<std::string>& inputs,
                        std::string& why);
// Writes one target through the one file writer; false with the reason.
bool WriteOutputTarget(const OutputTarget& target, const std::vector<BatchRow>& rows, std::string& why);

// The progress line on a terminal: files done of all, the seconds so far, a file being measured;
// the name escaped and the line cut to the width on a character boundary.
class BatchProgress {
 public:
  BatchProgress(std::ostream& err, size_t total, bool on);
  void Show(size_t done, const std::string& current);
  void Clear();
  static constexpr size_t kWidth = 78;

 private:
  std::ostream& err_;
  size_t total_;
  bool on_;
  size_t shown_ = 0;  // characters on the line now
  long startMs_;
};

}  // namespace cli
