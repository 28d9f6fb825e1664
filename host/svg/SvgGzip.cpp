/*
 * Converts between plain and gzip bytes with zlib, as whole strings in memory or as a stream
 * pushed into another sink. Every loop sets the input and output windows before a zlib call, then
 * works out progress from what is left of them. The sink keeps one zlib stream across writes, so
 * its output is a complete member only once Finish has run; destroying it just releases the
 * stream.
 */
#include "SvgGzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace host::svg {

bool IsGzip(const std::string& bytes) {
  // The casts matter where char is signed: 0x8b would read as -117 and never match.
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

bool Gunzip(const std::string& bytes, std::string& out, std::string& error, size_t limit) {
  out.clear();
  z_stream z{};
  // 16 + MAX_WBITS: a gzip wrapper with its header and CRC checked.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
    error = "the decompressor cannot start";
    return false;
  }
  // Declared only after a successful init, so every later return, or an exception from append,
  // releases the stream.
  struct End {
    z_stream& z;
    ~End() { inflateEnd(&z); }
  } end{z};
  auto fail = [&](std::string why) {
    out.clear();
    out.shrink_to_fit();
    error = std::move(why);
    return false;
  };
  size_t pos = 0;
  char chunk[1 << 16];
  while (true) {
    // zlib counts in 32 bits; feed large inputs in slices.
    const size_t slice = std::min<size_t>(bytes.size() - pos, UINT_MAX);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + pos));
    z.avail_in = static_cast<uInt>(slice);
    int rc = Z_OK;
    do {
      z.next_out = reinterpret_cast<Bytef*>(chunk);
      z.avail_out = sizeof chunk;
      rc = inflate(&z, Z_NO_FLUSH);
      if (rc == Z_DATA_ERROR) return fail(std::string("corrupt compressed data") + (z.msg ? std::string(" (") + z.msg + ")" : ""));
      if (rc == Z_MEM_ERROR) return fail("too large to decompress");
      if (rc == Z_NEED_DICT || rc == Z_STREAM_ERROR) return fail("corrupt compressed data");
      const size_t got = sizeof chunk - z.avail_out;
      // Tested before appending, and out spans all members, so the limit holds for their total;
      // exactly limit bytes still pass.
      if (out.size() + got > limit) return fail("too large when decompressed");
      out.append(chunk, got);
      // Z_BUF_ERROR: no progress possible with the input given (the input ran out).
    } while (rc == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
    // Counts only what was consumed: if a member ends 60 bytes into a 100-byte input, avail_in is
    // 40 and pos becomes 60, where the next member must start.
    pos += slice - z.avail_in;
    if (rc == Z_STREAM_END) {
      // Another member may follow (concatenated gzip files inflate to their concatenation).
      if (pos == bytes.size()) break;
      if (!IsGzip(bytes.substr(pos, 2))) return fail("garbage after the compressed data");
      inflateReset(&z);
      continue;
    }
    if (pos >= bytes.size()) return fail("the compressed data is truncated");
    if (rc != Z_OK) return fail("corrupt compressed data");
  }
  return true;
}

struct GzipSink::Stream {
  z_stream z{};
};

GzipSink::GzipSink(headless::ByteSink& next) : next_(next), z_(std::make_unique<Stream>()) {
  // 16 + MAX_WBITS: a gzip wrapper, as .svgz readers expect.
  if (deflateInit2(&z_->z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw CompressFailed("the compressor cannot start");
  out_.resize(size_t{1} << 16);
}

GzipSink::~GzipSink() { deflateEnd(&z_->z); }

void GzipSink::Run(std::string_view bytes, bool finish) {
  z_stream& z = z_->z;
  while (true) {
    // zlib counts in 32 bits; large inputs go in slices.
    const size_t slice = std::min<size_t>(bytes.size(), UINT_MAX);
    const bool last = finish && slice == bytes.size();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(slice);
    int r = Z_OK;
    do {
      z.next_out = reinterpret_cast<Bytef*>(out_.data());
      z.avail_out = static_cast<uInt>(out_.size());
      r = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      // Z_BUF_ERROR is harmless here: when output exactly fills the buffer, the loop asks again
      // and zlib may have nothing left to give.
      if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) throw CompressFailed("the compressor failed");
      const size_t made = out_.size() - z.avail_out;
      if (made) next_.Write(std::string_view(out_.data(), made));
    } while (z.avail_out == 0 || (last && r != Z_STREAM_END));
    bytes.remove_prefix(slice - z.avail_in);
    if (bytes.empty()) return;
  }
}

void GzipSink::Write(std::string_view bytes) {
  if (!bytes.empty()) Run(bytes, false);
}

// With no input left, Z_FINISH drains what the compressor still holds and writes the trailer.
// Writing again needs a Restart first.
void GzipSink::Finish() { Run({}, true); }

bool GzipSink::Restart() {
  // The next sink goes first: if it refuses, the compressor's state stays as it was.
  if (!next_.Restart()) return false;
  deflateReset(&z_->z);
  return true;
}

bool Gzip(const std::string& bytes, std::string& out, std::string& error) {
  out.clear();
  z_stream z{};
  // 16 + MAX_WBITS: a gzip wrapper, as .svgz readers expect.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    error = "the compressor cannot start";
    return false;
  }
  struct End {
    z_stream& z;
    ~End() { deflateEnd(&z); }
  } end{z};
  // Sized for the worst case, so inputs within one slice normally need no growth below.
  out.resize(deflateBound(&z, static_cast<uLong>(std::min<size_t>(bytes.size(), UINT_MAX))) + 64);
  size_t done = 0, written = 0;
  int r = Z_OK;
  while (r != Z_STREAM_END) {
    const size_t chunk = std::min<size_t>(bytes.size() - done, UINT_MAX);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + done));
    z.avail_in = static_cast<uInt>(chunk);
    if (out.size() - written < 64) out.resize(out.size() * 2);
    // Set afresh on each pass, because the resize above may have moved the buffer.
    z.next_out = reinterpret_cast<Bytef*>(out.data() + written);
    z.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - written, UINT_MAX));
    // Once true this stays true, as zlib requires: after Z_FINISH, each further call must pass
    // Z_FINISH until Z_STREAM_END. Empty input gets it on the first pass.
    const bool last = done + chunk == bytes.size();
    r = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
      out.clear();
      error = "the compressor failed";
      return false;
    }
    done += chunk - z.avail_in;
    written = static_cast<size_t>(reinterpret_cast<char*>(z.next_out) - out.data());
  }
  out.resize(written);
  return true;
}

}  // namespace host::svg
