// Numbers, lengths, transforms and path geometry of SVG, in double precision.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "SvgInternal.h"

namespace host::svg::detail {

namespace {

constexpr double kPi = std::numbers::pi;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII only and independent of the locale; bytes outside A to Z pass through unchanged.
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Returns an owned copy, so the result may outlive the text behind s. Input that is nothing but
// whitespace gives an empty string, because b stops at e.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsWsp(s[b])) ++b;
  while (e > b && IsWsp(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LowerChar(c);
  return r;
}

bool IsWsp(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

void SkipWsp(std::string_view s, size_t& i) {
  while (i < s.size() && IsWsp(s[i])) ++i;
}

// Takes at most one comma. In "1,,2" the second comma stays at s[i], where the next ScanNumber
// fails on it.
void SkipCommaWsp(std::string_view s, size_t& i) {
  SkipWsp(s, i);
  if (i < s.size() && s[i] == ',') {
    ++i;
    SkipWsp(s, i);
  }
}

// Scans one number at i, without skipping leading whitespace. First it finds the extent by hand,
// then has from_chars convert just that range. On success i moves past the number; on failure both
// i and out stay as they were.
bool ScanNumber(std::string_view s, size_t& i, double& out) {
  size_t p = i;
  const size_t n = s.size();
  bool negative = false;
  if (p < n && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
  const size_t start = p;
  size_t digits = 0;
  while (p < n && IsDigit(s[p])) ++p, ++digits;
  if (p < n && s[p] == '.') {
    size_t q = p + 1, frac = 0;
    while (q < n && IsDigit(s[q])) ++q, ++frac;
    // The point belongs to the number if a digit stands on either side, so "1." and ".5" are
    // numbers and a lone "." is not. A second point ends the number: "1.5.5" scans as 1.5, then
    // .5.
    if (frac > 0 || digits > 0) p = q, digits += frac;
  }
  if (digits == 0) return false;
  // An exponent only when digits follow, so that "1em" stays a number and a unit.
  if (p < n && (s[p] == 'e' || s[p] == 'E')) {
    size_t q = p + 1;
    if (q < n && (s[q] == '+' || s[q] == '-')) ++q;
    // p moves only once an exponent digit is seen; in "1e+" the number stays 1 and i ends at the
    // "e".
    if (q < n && IsDigit(s[q])) {
      while (q < n && IsDigit(s[q])) ++q;
      p = q;
    }
  }
  double v = 0;
  // The conversion starts after the sign, since from_chars refuses a leading plus; the sign is put
  // back below. A value too large for a double comes back as an error, not as infinity.
  auto r = std::from_chars(s.data() + start, s.data() + p, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != s.data() + p || !std::isfinite(v)) return false;
  out = negative ? -v : v;
  i = p;
  return true;
}

// The whole string has to be one number, with whitespace allowed around it. For "5px" the result
// is false although out has already been set to 5, so read out only on success.
bool ParseNumber(std::string_view s, double& out) {
  size_t i = 0;
  SkipWsp(s, i);
  if (!ScanNumber(s, i, out)) return false;
  SkipWsp(s, i);
  return i == s.size();
}

// Appends to out without clearing it, and leaves the numbers read before an error in place. An
// empty string is a valid empty list. Separators are optional where a sign or point splits the
// numbers: "1-2" gives 1 and -2.
bool ParseNumberList(std::string_view s, std::vector<double>& out) {
  size_t i = 0;
  SkipWsp(s, i);
  while (i < s.size()) {
    double v;
    if (!ScanNumber(s, i, v)) return false;
    out.push_back(v);
    SkipCommaWsp(s, i);
  }
  return true;
}

namespace {

// The number and the unit of a length, the unit in lower case.
bool SplitLength(std::string_view s, double& v, std::string& unit) {
  size_t i = 0;
  SkipWsp(s, i);
  if (!ScanNumber(s, i, v)) return false;
  size_t e = s.size();
  while (e > i && IsWsp(s[e - 1])) --e;
  // Only whitespace at the end is cut. "10 " has an empty unit, while "10 px" yields a unit with a
  // leading space, which matches none of the units the callers compare with.
  unit = Lower(s.substr(i, e - i));
  return true;
}

}  // namespace

// Converts at 72 points and 96 pixels to the inch, so a pixel is 0.75 points and "2in" gives 144.
// There is no font or reference size here: em and ex count as fixed 12 and 6 points, and a
// percentage is refused.
bool ParseLengthInPoints(std::string_view s, double& out) {
  double v;
  std::string unit;
  if (!SplitLength(s, v, unit)) return false;
  double k;
  if (unit == "pt") k = 1;
  else if (unit.empty() || unit == "px") k = 0.75;
  else if (unit == "pc") k = 12;
  else if (unit == "in") k = 72;
  else if (unit == "mm") k = 72 / 25.4;
  else if (unit == "cm") k = 72 / 2.54;
  else if (unit == "q") k = 72 / 101.6;
  else if (unit == "em") k = 12;
  else if (unit == "ex") k = 6;
  else return false;
  out = v * k;
  // A finite number can still overflow when scaled by its unit, so the product is checked again.
  return std::isfinite(out);
}

// The counterpart of ParseLengthInPoints in pixels, 96 to the inch. The relative units take their
// size from base: with percentOf 200, "50%" gives 100, and with fontSize 16, "2em" gives 32.
bool ParseLength(std::string_view s, const LengthBase& base, double& out) {
  double v;
  std::string unit;
  if (!SplitLength(s, v, unit)) return false;
  double k;
  if (unit.empty() || unit == "px") k = 1;
  else if (unit == "pt") k = 96.0 / 72.0;
  else if (unit == "pc") k = 16;
  else if (unit == "in") k = 96;
  else if (unit == "mm") k = 96.0 / 25.4;
  else if (unit == "cm") k = 96.0 / 2.54;
  else if (unit == "q") k = 96.0 / 101.6;
  else if (unit == "em") k = base.fontSize;
  else if (unit == "ex") k = base.fontSize / 2;
  else if (unit == "%") k = base.percentOf / 100;
  else return false;
  out = v * k;
  return std::isfinite(out);
}

// ---------------------------------------------------------------------------------------------

bool ParseTransform(std::string_view s, Affine& out) {
  // Collects the product of all functions; out is assigned only when the whole list has parsed. An
  // empty string yields the same default Affine as "none".
  Affine m;
  if (Trim(s) == "none") {
    out = m;
    return true;
  }
  size_t i = 0;
  SkipWsp(s, i);
  while (i < s.size()) {
    size_t nameStart = i;
    while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z'))) ++i;
    const std::string_view name = s.substr(nameStart, i - nameStart);
    SkipWsp(s, i);
    if (name.empty() || i >= s.size() || s[i] != '(') return false;
    ++i;
    double v[6];
    int n = 0;
    SkipWsp(s, i);
    while (i < s.size() && s[i] != ')') {
      // The test of n comes first so that a seventh number is refused before it could be written
      // past the end of v.
      if (n == 6 || !ScanNumber(s, i, v[n])) return false;
      ++n;
      SkipCommaWsp(s, i);
    }
    if (i >= s.size()) return false;
    ++i;  // ')'
    Affine t;
    // Name and argument count must both fit. One function that doesn't, such as "rotate(45 10)",
    // rejects the entire list.
    if (name == "matrix" && n == 6) {
      t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate" && (n == 1 || n == 2)) {
      t = Affine::Translate(v[0], n == 2 ? v[1] : 0);
    } else if (name == "scale" && (n == 1 || n == 2)) {
      t = Affine::Scale(v[0], n == 2 ? v[1] : v[0]);
    } else if (name == "rotate" && (n == 1 || n == 3)) {
      t = Affine::Rotate(v[0]);
      // Rotation about a point: move that point to the origin, rotate, and move it back, read from
      // right to left.
      if (n == 3) t = Affine::Translate(v[1], v[2]) * t * Affine::Translate(-v[1], -v[2]);
    } else if (name == "skewX" && n == 1) {
      t = Affine::SkewX(v[0]);
    } else if (name == "skewY" && n == 1) {
      t = Affine::SkewY(v[0]);
    } else {
      return false;
    }
    // Each function multiplies on the right, so the last one listed acts on a point first:
    // "translate(10) scale(2)" takes x = 1 to 12.
    m = m * t;
    SkipCommaWsp(s, i);
  }
  // Finite arguments can still overflow in the product, as two times "scale(1e200)" does.
  for (double x : {m.a, m.b, m.c, m.d, m.e, m.f})
    if (!std::isfinite(x)) return false;
  out = m;
  return true;
}

bool ParseViewBox(std::string_view s, double& x, double& y, double& w, double& h) {
  std::vector<double> v;
  // A width or height of zero or less is refused, as ViewBoxMap divides by both. The four outputs
  // are written only on success.
  if (!ParseNumberList(s, v) || v.size() != 4 || !(v[2] > 0) || !(v[3] > 0)) return false;
  x = v[0], y = v[1], w = v[2], h = v[3];
  return true;
}

// Maps the viewBox onto a width by height viewport. For a viewBox of 0 0 100 50 in 200 by 200, sx
// is 2 and sy is 4: by default the scale is 2 and the content is moved down by 50; with "slice" it
// is 4 and the content is moved left by 100.
Affine ViewBoxMap(double vbx, double vby, double vbw, double vbh, double width, double height,
                  std::string_view preserveAspectRatio) {
  std::string par = Trim(preserveAspectRatio);
  if (par.rfind("defer", 0) == 0) par = Trim(std::string_view(par).substr(5));
  std::string align = par.substr(0, par.find_first_of(" \t\r\n"));
  const bool slice = par.find("slice") != std::string::npos;
  const double sx = width / vbw, sy = height / vbh;
  // Stretches each axis on its own, so "slice" has no effect here.
  if (align == "none") return {sx, 0, 0, sy, -vbx * sx, -vby * sy};
  double fx = 0.5, fy = 0.5;  // xMidYMid, the default
  // Expects the form "xMinYMax": the x part at 1 to 3, the y part at 5 to 7. Another form, an
  // empty string included, keeps the centred default.
  if (align.size() == 8 && align[0] == 'x' && align[4] == 'Y') {
    const std::string ax = align.substr(1, 3), ay = align.substr(5, 3);
    fx = ax == "Min" ? 0 : ax == "Max" ? 1 : 0.5;
    fy = ay == "Min" ? 0 : ay == "Max" ? 1 : 0.5;
  }
  const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
  // The first term brings the viewBox origin to zero, the second shares out the space left over.
  // With slice that space is zero or negative, so the overhang is cut according to the same
  // alignment.
  return {s, 0, 0, s, -vbx * s + (width - vbw * s) * fx, -vby * s + (height - vbh * s) * fy};
}

// ---------------------------------------------------------------------------------------------
// Path data

namespace {

// The number of arguments of a path command, or -1 for what is no command.
int Arity(char c) {
  switch (LowerChar(c)) {
    case 'm': case 'l': case 't': return 2;
    case 'h': case 'v': return 1;
    case 'c': return 6;
    case 's': case 'q': return 4;
    case 'a': return 7;
    case 'z': return 0;
    default: return -1;
  }
}

// Reads path data into subpaths, segment by segment; stops at the first error (a letter that is
// no command, a missing or malformed argument, a coordinate that overflows) with what was read
// complete before it, as browsers draw such data.
class PathReader {
 public:
  // Keeps a view of the text and a reference to the vector, so both must outlive the reader.
  PathReader(std::string_view d, std::vector<Subpath>& out) : d_(d), out_(out) {}

  bool Read() {
    SkipWsp(d_, i_);
    bool first = true;
    while (i_ < d_.size()) {
      const char cmd = d_[i_];
      const int n = Arity(cmd);
      // Since the data must open with a moveto, out_ has a subpath before any other command runs,
      // and out_.back() is valid.
      if (n < 0 || (first && LowerChar(cmd) != 'm')) return false;
      first = false;
      ++i_;
      SkipWsp(d_, i_);
      if (n == 0) {
        Close();
        last_ = 'z';
        continue;
      }
      // The first set of arguments is required; more sets repeat the command (after a moveto,
      // as linetos).
      char c = cmd;
      // Arguments are read at the provisional position p, and i_ follows only after a complete
      // set. "M0 0 10 0 10 10" becomes one moveto and two linetos.
      for (bool firstSet = true;; firstSet = false) {
        size_t p = i_;
        if (!firstSet) {
          SkipCommaWsp(d_, p);
          // Leaving here drops p, so a comma before the next letter remains unread and the outer
          // loop rejects it as no command.
          if (p >= d_.size() || !StartsNumber(d_[p])) break;
        }
        double v[7];
        if (!Arguments(c, p, v)) return false;
        i_ = p;
        if (!Apply(c, v)) return false;
        if (LowerChar(c) == 'm') c = c == 'm' ? 'l' : 'L';
      }
      SkipWsp(d_, i_);
    }
    return true;
  }

 private:
  static bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

  // One set of the command's arguments at p; arc flags are single digits.
  bool Arguments(char cmd, size_t& p, double* v) const {
    const int n = Arity(cmd);
    const bool arc = LowerChar(cmd) == 'a';
    for (int k = 0; k < n; ++k) {
      if (k > 0) SkipCommaWsp(d_, p);
      // Flags may be written without separators: in "a5 5 0 0110 10" they are 0 and 1, followed by
      // the point 10 10. ScanNumber would swallow "0110" as one number.
      if (arc && (k == 3 || k == 4)) {
        if (p >= d_.size() || (d_[p] != '0' && d_[p] != '1')) return false;
        v[k] = d_[p++] == '1';
      } else if (!ScanNumber(d_, p, v[k])) {
        return false;
      }
    }
    return true;
  }

  // Draws one command with one set of arguments; false when a point overflows.
  bool Apply(char cmd, const double* v) {
    const bool rel = cmd >= 'a' && cmd <= 'z';
    // Relative commands add the current point to each coordinate, control points included;
    // absolute ones add zero.
    const double ox = rel ? cx_ : 0, oy = rel ? cy_ : 0;
    const char c = LowerChar(cmd);
    auto ok = [](std::initializer_list<double> xs) {
      for (double x : xs)
        if (!std::isfinite(x)) return false;
      return true;
    };
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x = 0, y = 0;
    switch (c) {
      case 'm':
        x = ox + v[0], y = oy + v[1];
        if (!ok({x, y})) return false;
        out_.push_back({x, y, {}, false});
        sx_ = cx_ = x, sy_ = cy_ = y;
        open_ = true;
        last_ = 'm';
        return true;
      case 'l': case 'h': case 'v':
        x = c == 'v' ? cx_ : ox + v[0];
        y = c == 'h' ? cy_ : c == 'v' ? oy + v[0] : oy + v[1];
        if (!ok({x, y})) return false;
        // A line is stored as a cubic whose control points lie on its two ends, so a Segment has
        // just one form.
        Add({cx_, cy_, x, y, x, y});
        last_ = 'l';
        return true;
      case 'c': case 's':
        if (c == 'c') {
          x1 = ox + v[0], y1 = oy + v[1], x2 = ox + v[2], y2 = oy + v[3], x = ox + v[4], y = oy + v[5];
        } else {
          // The first control point mirrors the last one of a cubic just before.
          x1 = last_ == 'c' ? 2 * cx_ - qx_ : cx_, y1 = last_ == 'c' ? 2 * cy_ - qy_ : cy_;
          x2 = ox + v[0], y2 = oy + v[1], x = ox + v[2], y = oy + v[3];
        }
        if (!ok({x1, y1, x2, y2, x, y})) return false;
        Add({x1, y1, x2, y2, x, y});
        // Kept for a following S. With the current point at (10, 0) and this control point at (8,
        // 4), S starts with (12, -4).
        qx_ = x2, qy_ = y2;
        last_ = 'c';
        return true;
      case 'q': case 't': {
        double qx, qy;
        if (c == 'q') {
          qx = ox + v[0], qy = oy + v[1], x = ox + v[2], y = oy + v[3];
        } else {
          qx = last_ == 'q' ? 2 * cx_ - qx_ : cx_, qy = last_ == 'q' ? 2 * cy_ - qy_ : cy_;
          x = ox + v[0], y = oy + v[1];
        }
        if (!ok({qx, qy, x, y})) return false;
        // The cubic equal to the quadratic: control points two thirds of the way to the quadratic's.
        Add({cx_ + 2.0 / 3.0 * (qx - cx_), cy_ + 2.0 / 3.0 * (qy - cy_), x + 2.0 / 3.0 * (qx - x),
             y + 2.0 / 3.0 * (qy - y), x, y});
        // Stores the quadratic's own control point, not those of the cubic, because T mirrors the
        // former. After a T this is the mirrored point, so a run of Ts keeps reflecting.
        qx_ = qx, qy_ = qy;
        last_ = 'q';
        return true;
      }
      case 'a': {
        x = ox + v[5], y = oy + v[6];
        if (!ok({x, y, v[2]})) return false;
        // Must come before out_.back() is used: after a close, that would still be the finished
        // subpath.
        Open();
        ArcToCubics(cx_, cy_, v[0], v[1], v[2] * kPi / 180, v[3] != 0, v[4] != 0, x, y, out_.back().segments);
        // Arcs bypass Add, so the current point is moved here, to the end point as given.
        cx_ = x, cy_ = y;
        last_ = 'a';
        return true;
      }
    }
    return false;
  }

  // The current point returns to the subpath's start, so in "M10 10 h5 z l0 5" the last line runs
  // from (10, 10) to (10, 15).
  void Close() {
    if (open_) out_.back().closed = true;
    open_ = false;
    cx_ = sx_, cy_ = sy_;
  }
  // A segment after a close starts a new subpath at the closed one's start.
  void Open() {
    if (!open_) {
      out_.push_back({sx_, sy_, {}, false});
      open_ = true;
    }
  }
  void Add(const Segment& s) {
    Open();
    out_.back().segments.push_back(s);
    cx_ = s.x, cy_ = s.y;
  }

  std::string_view d_;
  size_t i_ = 0;
  std::vector<Subpath>& out_;
  // The start of the current subpath, then the current point. After a close the two are equal,
  // which lets Open begin a subpath at the start point.
  double sx_ = 0, sy_ = 0, cx_ = 0, cy_ = 0;
  double qx_ = 0, qy_ = 0;  // the last control point of the segment before, for S and T
  char last_ = 0;           // the kind of the segment before: c, q, or another
  // Whether out_.back() still accepts segments.
  bool open_ = false;
};

}  // namespace

// Appends to out whatever was read, even when the result is false. Subpaths without segments are
// dropped, so "M0 0 M5 5 L6 6" adds one.
bool ParsePathData(std::string_view d, std::vector<Subpath>& out) {
  std::vector<Subpath> parsed;
  const bool ok = PathReader(d, parsed).Read();
  for (auto& sp : parsed)
    if (!sp.segments.empty()) out.push_back(std::move(sp));
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Basic shapes

namespace {
// The distance of a quarter circle's control points from its ends, per unit of radius.
constexpr double kKappa = 0.5522847498307936;  // 4/3 (sqrt(2) - 1)
}  // namespace

// A radius of zero or less on either axis gives square corners. Radii aren't limited here: the
// caller has to keep rx within w / 2 and ry within h / 2, or the straight edges run backwards.
Subpath RectPath(double x, double y, double w, double h, double rx, double ry) {
  Subpath sp;
  sp.closed = true;
  auto line = [&](double px, double py, double qx, double qy) {
    // Leaves out edges of zero length, for example the top and bottom when rx is exactly w / 2.
    if (px != qx || py != qy) sp.segments.push_back({px, py, qx, qy, qx, qy});
  };
  if (rx <= 0 || ry <= 0) {
    sp.x0 = x, sp.y0 = y;
    line(x, y, x + w, y);
    line(x + w, y, x + w, y + h);
    line(x + w, y + h, x, y + h);
    return sp;  // the closing edge back to (x, y) is implied by the close
  }
  const double kx = kKappa * rx, ky = kKappa * ry;
  const double r = x + w, b = y + h;
  sp.x0 = x + rx, sp.y0 = y;
  line(x + rx, y, r - rx, y);
  sp.segments.push_back({r - rx + kx, y, r, y + ry - ky, r, y + ry});
  line(r, y + ry, r, b - ry);
  sp.segments.push_back({r, b - ry + ky, r - rx + kx, b, r - rx, b});
  line(r - rx, b, x + rx, b);
  sp.segments.push_back({x + rx - kx, b, x, b - ry + ky, x, b - ry});
  line(x, b - ry, x, y + ry);
  // Ends exactly on the start point, which SubpathPoints then merges into one anchor.
  sp.segments.push_back({x, y + ry - ky, x + rx - kx, y, x + rx, y});
  return sp;
}

// Four quarter arcs from (cx + rx, cy), first towards larger y. The last ends on the start, so
// SubpathPoints makes four anchors of it, not five.
Subpath EllipsePath(double cx, double cy, double rx, double ry) {
  Subpath sp;
  sp.closed = true;
  sp.x0 = cx + rx, sp.y0 = cy;
  const double kx = kKappa * rx, ky = kKappa * ry;
  sp.segments.push_back({cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry});
  sp.segments.push_back({cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy});
  sp.segments.push_back({cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry});
  sp.segments.push_back({cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy});
  return sp;
}

// ---------------------------------------------------------------------------------------------
// Points

bool SubpathPoints(const Subpath& sp, const Affine& m, std::vector<PathPoint>& points) {
  // Turns segments, which hold both control points of a curve, into anchors that hold the handle
  // arriving (lx, ly) and the one leaving (rx, ry). The first control point of a segment therefore
  // goes to the anchor before it, the second to the new one.
  points.clear();
  points.reserve(sp.segments.size() + 1);
  auto finite = [](const PathPoint& p) {
    return std::isfinite(p.ax) && std::isfinite(p.ay) && std::isfinite(p.lx) && std::isfinite(p.ly) &&
           std::isfinite(p.rx) && std::isfinite(p.ry);
  };
  PathPoint first;
  m.Apply(sp.x0, sp.y0, first.ax, first.ay);
  first.lx = first.rx = first.ax, first.ly = first.ry = first.ay;
  if (!finite(first)) return false;
  points.push_back(first);
  bool ok = true;
  for (const Segment& s : sp.segments) {
    PathPoint& prev = points.back();
    double rx, ry;
    m.Apply(s.x1, s.y1, rx, ry);
    PathPoint next;
    m.Apply(s.x2, s.y2, next.lx, next.ly);
    m.Apply(s.x, s.y, next.ax, next.ay);
    // The leaving handle rests on the anchor until the next segment sets it; at the end of an open
    // subpath it stays there.
    next.rx = next.ax, next.ry = next.ay;
    // Tested before prev is changed, so on overflow the points up to here remain whole and are
    // handed back with false.
    if (!std::isfinite(rx) || !std::isfinite(ry) || !finite(next)) {
      ok = false;
      break;
    }
    prev.rx = rx, prev.ry = ry;
    points.push_back(next);
  }
  // When the last segment returns to the start, the first and last anchors coincide: the first
  // takes over the arriving handle and the duplicate goes. The comparison uses coordinates before
  // the transform, so its tolerance doesn't depend on the scale of m. After an early stop it is
  // skipped, as points.back() would not belong to the last segment.
  if (ok && sp.closed && points.size() > 1) {
    const Segment& last = sp.segments.back();
    if (std::fabs(last.x - sp.x0) <= 1e-9 && std::fabs(last.y - sp.y0) <= 1e-9) {
      points.front().lx = points.back().lx;
      points.front().ly = points.back().ly;
      points.pop_back();
    }
  }
  // Comes last because the merge above may still change the first anchor's arriving handle.
  for (auto& p : points) p.pointType = host::geom::SmoothOrCorner(p);
  return ok;
}

}  // namespace host::svg::detail
