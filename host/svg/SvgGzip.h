// Gzip-compressed SVG (.svgz): recognised by its magic bytes and inflated whole before parsing;
// written compressed when the target is named .svgz.
#pragma once

#include <cstddef>
#include <string>

namespace host::svg {

// True when the bytes begin with the gzip magic (1f 8b).
bool IsGzip(const std::string& bytes);

// Inflates every gzip member of `bytes` into `out`. False with a one-line reason when the stream
// is corrupt, truncated, followed by garbage, or would inflate beyond `limit` bytes; `out` is then
// empty, so a partial document is never parsed.
bool Gunzip(const std::string& bytes, std::string& out, std::string& error, size_t limit = size_t{1} << 30);

// Compresses `bytes` as one gzip member. False with a reason when the compressor fails.
bool Gzip(const std::string& bytes, std::string& out, std::string& error);

}  // namespace host::svg
