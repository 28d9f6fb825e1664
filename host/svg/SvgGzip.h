// Gzip-compressed SVG (.svgz): recognised by its magic bytes and inflated whole before parsing;
// written compressed when the target is named .svgz.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/headless/FileWrite.h"

namespace host::svg {

// True when the bytes begin with the gzip magic (1f 8b).
bool IsGzip(const std::string& bytes);

// Inflates every gzip member of `bytes` into `out`. False with a one-line reason when the stream
// is corrupt, truncated, followed by garbage, or would inflate beyond `limit` bytes; `out` is then
// empty, so a partial document is never parsed.
bool Gunzip(const std::string& bytes, std::string& out, std::string& error, size_t limit = size_t{1} << 30);

// Compresses `bytes` as one gzip member. False with a reason when the compressor fails.
bool Gzip(const std::string& bytes, std::string& out, std::string& error);

// A compressor that failed.
struct CompressFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Compresses what is handed to it as one gzip member, handed on to the next sink as it comes
// out of the compressor; Finish ends the member. Throws CompressFailed when the compressor
// fails.
class GzipSink : public headless::ByteSink {
 public:
  explicit GzipSink(headless::ByteSink& next);
  ~GzipSink() override;
  void Write(std::string_view bytes) override;
  bool Restart() override;
  bool Restartable() const override { return next_.Restartable(); }
  void Finish();

 private:
  struct Stream;
  void Run(std::string_view bytes, bool finish);
  headless::ByteSink& next_;
  std::unique_ptr<Stream> z_;
  std::string out_;
};

}  // namespace host::svg
