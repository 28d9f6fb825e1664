// SVG documents as the simulated editor's documents, and back.
#pragma once

#include <cstddef>
#include <string>

#include "Document.h"

namespace headless {
class ByteSink;
}

namespace host::svg {

// The largest SVG file LoadSvg reads, and the most a compressed one may inflate to.
inline constexpr size_t kMaxDocumentBytes = size_t{256} << 20;
// The most path points all <use> elements of a document may show together (each shown copy
// counted); a document past it is not loaded.
inline constexpr size_t kUsePointBudget = 10'000'000;

// Loads an SVG file, plain or gzip-compressed (told by its first bytes, not its name), as a
// document. Returns null with a one-line reason when the file cannot be read, is a corrupt or
// truncated compressed stream, or is not SVG. Only regular files are read (not devices, FIFOs or
// folders), of at most kMaxDocumentBytes, whose <use> elements show at most kUsePointBudget points.
// What a loaded document is for: to be edited and written back (the file and what ties each item to
// its element are kept, so that the writer changes only what changed), or only to be measured
// (nothing of the file is kept but its elements' ids; written at all, it is written whole).
enum class SvgUse { Edit, Measure };
std::unique_ptr<Document> LoadSvg(const std::string& path, std::string& error, SvgUse use = SvgUse::Edit);

// Selects items: "all" (the top-level items in document order), "none", "layer:NAME" (the
// top-level items of that layer), or a comma-separated list of ids of items at any depth, in the
// given order. Returns false with a reason when an id names no item or the layer does not exist.
bool Select(Document& doc, const std::string& selection, std::string& error);

// The document as SVG bytes, gzip-compressed when asked: a loaded document as its file with the
// editor's changes spliced in (an unchanged one byte for byte), any other whole. False with a
// reason when the document cannot be written (a coordinate that is not finite).
bool WriteSvg(const Document& doc, std::string& bytes, std::string& error, bool compressed = false);
// WriteSvg into a sink, as the document is made (never held whole). A write the sink refuses
// throws headless::WriteFailed through.
bool WriteSvgTo(const Document& doc, headless::ByteSink& sink, std::string& error, bool compressed = false);
// True for a name that ends in ".svgz" (in any case): such a file is written compressed.
bool IsCompressedName(const std::string& path);
// Writes the document as SVG into a file (compressed when its name says so). False with a
// reason when the file cannot be written.
bool SaveSvg(const Document& doc, const std::string& path, std::string& error);

}  // namespace host::svg
