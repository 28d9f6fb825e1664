// The fuzz targets: each takes one input and must neither crash, hang, nor break an invariant
// (an invariant broken aborts). The libFuzzer programs call them; the unit tests replay the seed
// corpora and every input that once found a fault through them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The portable INI reader: the bytes as a settings file, read whole, then one key written.
int Ini(const uint8_t* data, size_t size);
// The bytes split into a language and a hint file; the tables loaded and the largest windows
// translated.
int Language(const uint8_t* data, size_t size);
// A numeric edit with limits, decimals and units from the bytes, then keys, pastes and focus
// changes from the rest.
int NumericEdit(const uint8_t* data, size_t size);
// The bytes as an SVG file loaded into the simulated editor.
int Svg(const uint8_t* data, size_t size);
// The bytes as a PDF file: its pages counted, its first and last page loaded.
int Pdf(const uint8_t* data, size_t size);
// The bytes as a DXF drawing loaded into the simulated editor.
int Dxf(const uint8_t* data, size_t size);
// A document of paths, compound paths, groups and other items built from the bytes (NaN, ±inf,
// 1e300, coincident points, many sub-paths), collected with lengths and geometry and flattened.
int Geometry(const uint8_t* data, size_t size);

}  // namespace fuzz
