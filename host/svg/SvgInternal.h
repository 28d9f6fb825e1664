// Pieces shared by the SVG reader and writer: numbers, transforms, path geometry, colours and the
// table of SVG ids of loaded items. Everything here works in double precision and never throws.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ArcCubics.h"
#include "Document.h"
#include "Outline.h"

namespace host::svg::detail {

// ---------------------------------------------------------------------------------------------
// Numbers and lengths

bool IsWsp(char c);
// Skips white space, then one optional comma and the white space after it.
void SkipCommaWsp(std::string_view s, size_t& i);
void SkipWsp(std::string_view s, size_t& i);
// Reads one number as SVG writes it (sign, digits, fraction, exponent; no "inf" or "nan") at s[i],
// advancing i past it. False, with i unchanged, when there is no number there or it is not finite.
bool ScanNumber(std::string_view s, size_t& i, double& out);
// The whole string is one number, white space around it allowed.
bool ParseNumber(std::string_view s, double& out);
// Numbers separated by white space and/or commas; stops at the first thing that is not a number
// and returns false then (the numbers read so far stay in out).
bool ParseNumberList(std::string_view s, std::vector<double>& out);

// What a percentage or a font-relative length is measured against.
struct LengthBase {
  double percentOf = 0;  // user units that 100% stands for
  double fontSize = 16;  // user units of 1em
};
// A length in user units (CSS px): "12", "12px", "9pt", "1in", "2.5mm", "1cm", "1pc", "4q", "1em",
// "2ex", "50%". False when the text is not a length.
bool ParseLength(std::string_view s, const LengthBase& base, double& out);
// An absolute length in points ("100" and "100px" are 75 pt, "1em" 12 pt); false for percentages.
// Converting straight to points keeps "595.28pt" exactly 595.28.
bool ParseLengthInPoints(std::string_view s, double& out);

// ---------------------------------------------------------------------------------------------
// Affine maps: x' = a x + c y + e, y' = b x + d y + f (the SVG matrix(a b c d e f)).

// The model's one affine map type.
using Affine = Matrix;

// Parses a transform list ("translate(10) rotate(30 5 5), scale(2)"). False when the list is not
// valid; an invalid list counts as no transform at all, as browsers treat it.
bool ParseTransform(std::string_view s, Affine& out);

// The map of a viewBox onto a viewport of width x height, after preserveAspectRatio.
Affine ViewBoxMap(double vbx, double vby, double vbw, double vbh, double width, double height,
                  std::string_view preserveAspectRatio);
// Parses "min-x min-y width height"; false unless width and height are positive.
bool ParseViewBox(std::string_view s, double& x, double& y, double& w, double& h);

// ---------------------------------------------------------------------------------------------
// Path geometry in user space. A straight segment has its control points on its ends.

using host::geom::Segment;  // first control point, second control point, end

struct Subpath {
  double x0 = 0, y0 = 0;  // the start
  std::vector<Segment> segments;
  bool closed = false;
};

// Reads SVG path data. Arcs become cubics (at most a quarter turn each), quadratics become the
// equal cubics. On an error the data is cut after the last complete command before it, as a
// browser draws it; returns false then. Subpaths without any segment are left out.
bool ParsePathData(std::string_view d, std::vector<Subpath>& out);

// Arcs become cubics through the routine the other readers share.
using host::geom::ArcToCubics;

// Basic shapes as subpaths, in the order and direction SVG draws them.
Subpath RectPath(double x, double y, double w, double h, double rx, double ry);
Subpath EllipsePath(double cx, double cy, double rx, double ry);

// The points of a subpath mapped by m. A closed subpath whose last anchor is its first one
// (within 1e-9) loses the repeated point; the repeated point's incoming handle becomes the first
// point's left direction. False when a mapped coordinate is not finite (then points is cut there).
bool SubpathPoints(const Subpath& sp, const Affine& m, std::vector<PathPoint>& points);

// ---------------------------------------------------------------------------------------------
// Colours

struct Rgb {
  double r = 0, g = 0, b = 0;  // 0..255
};
// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", "rgb(...)"/"rgba(...)" with numbers or percentages,
// "hsl(...)"/"hsla(...)", and the CSS colour keywords. Alpha is read and dropped.
bool ParseColor(std::string_view s, Rgb& out);
// The number of colour keywords known (the CSS ones).
size_t NamedColorCount();

// ---------------------------------------------------------------------------------------------
// A hash of the points and closed flags of a path or compound path's paths, to tell a path whose
// points were changed in place from one as read.
uint64_t ShapeHash(const Item& item);

// The SVG id of a loaded item of the document (a copy of one has none), or null.
std::optional<std::string> IdOf(const Document& doc, const Item& item);

// Text helpers
std::string Trim(std::string_view s);
std::string Lower(std::string_view s);

}  // namespace host::svg::detail
