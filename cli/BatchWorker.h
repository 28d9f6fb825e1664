// The batch's worker: a process that measures documents one after another. It reads the names of
// the files to measure from its standard input and answers each with one record of the rows of
// that document, both framed by a length ("<bytes>\n" then the bytes), so that no name or text can
// be taken for the frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BatchRow.h"
#include "QuotePricing.h"

namespace headless {
class HeadlessPlatform;
}

namespace cli {

// One frame: the payload's length in decimal, a newline, the payload.
std::string Frame(std::string_view payload);

// Frames out of a byte stream that arrives in pieces.
class FrameReader {
 public:
  void Append(const char* data, size_t size) { buffer_.append(data, size); }
  // The next whole frame's payload; false when none is complete yet, or the stream is broken
  // (Broken() tells).
  bool Next(std::string& payload);
  bool Broken() const { return broken_; }
  // Bytes after the last whole frame.
  bool Pending() const { return !buffer_.empty(); }

 private:
  std::string buffer_;
  bool broken_ = false;
};

// Measures documents with the Length, Area and Cost tools on the headless platform, one after
// another in one process: the tools are started as the export starts them and every window, the
// session and the collection are let go between documents, as between two calls of the export.
class DocumentMeasurer {
 public:
  // `decimal` is the locale's separator the settings and price files are read with ('.' by default).
  explicit DocumentMeasurer(const std::string& root, char decimal = '.');
  ~DocumentMeasurer();
  DocumentMeasurer(const DocumentMeasurer&) = delete;
  DocumentMeasurer& operator=(const DocumentMeasurer&) = delete;

  // The rows of one document: one, or one per page. A document that cannot be read or measured
  // gives its row with the error.
  // The rows are priced with the chosen entries and carry a picture when asked.
  std::vector<BatchRow> Measure(const std::string& file, const PriceChoice& choice = {}, bool picture = false);

 private:
  // The row of page `page` of the file (1 for a document without pages), numbered rowPage.
  BatchRow MeasurePage(const std::string& file, int page, int rowPage, const PriceChoice& choice, bool picture);

  std::unique_ptr<headless::HeadlessPlatform> platform_;
};

// The worker process's loop: requests (the file, the material and service entries, "picture" or
// nothing: four frames) from `in`, records to `out`, until `in` ends. `fault` is a test
// hook: "crash:NAME" or "hang:NAME" makes the worker fail so on the file named NAME. Returns the
// exit code.
int RunBatchWorker(const std::string& root, const std::string& fault, int in, int out, char decimal = '.');

// Called first in a worker process: the worker is killed when its parent ends; if the parent
// (parentPid) already ended before that was arranged, false: the worker must end at once.
bool DieWithParent(long parentPid);

}  // namespace cli
