// DXF drawings (ASCII) as the simulated editor's documents, read through dxflib.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "Document.h"

namespace host::dxf {

// The largest DXF file read, the most path points (and block copies) one drawing may make, and
// how deeply blocks may insert blocks.
inline constexpr size_t kMaxFileBytes = size_t{256} << 20;
inline constexpr size_t kMaxPathPoints = 10'000'000;
inline constexpr int kMaxBlockDepth = 100;

// Loads a DXF drawing: LINE, LWPOLYLINE and POLYLINE (bulges as arcs), ARC, CIRCLE, ELLIPSE and
// SPLINE as paths (arcs as cubics, splines as the cubics they are), TEXT and MTEXT as text items,
// INSERT of a block as a group of its copies (scaled, rotated, in rows and columns, nested);
// layers as layers. Lengths are in the drawing's $INSUNITS (millimetres when it names none),
// converted to points; the drawing's lower left corner is at 0, 0 and its bounds are the
// artboard. Null with a one-line reason for a file that cannot be read or parsed, a block that
// inserts itself, blocks nested past kMaxBlockDepth, or a drawing past kMaxPathPoints.
std::unique_ptr<Document> LoadDxf(const std::string& path, std::string& error);

}  // namespace host::dxf
