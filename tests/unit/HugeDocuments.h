// Generators of huge SVG documents, shared by the tests that run them to the end and the
// benchmark that times them. Every document is a 1,000 x 1,000 mm page whose user unit is 1 mm.
#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace huge {

inline std::ofstream Open(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000mm\" height=\"1000mm\" viewBox=\"0 0 1000 1000\">\n";
  return out;
}

// n squares of 1 x 1 mm on a grid, their ids i0, i1, ...: top-level items, or the items of one
// group.
inline std::string WriteItems(const std::filesystem::path& path, int n, bool grouped = false) {
  auto out = Open(path);
  if (grouped) out << "<g id=\"group\">\n";
  for (int i = 0; i < n; ++i)
    out << "<rect id=\"i" << i << "\" x=\"" << i % 1000 << "\" y=\"" << i / 1000 % 1000
        << "\" width=\"1\" height=\"1\"/>\n";
  if (grouped) out << "</g>\n";
  out << "</svg>\n";
  return path.string();
}

// One closed path of n points: a smooth wave across the page, one small cubic per point, as
// traced artwork has.
inline std::string WriteWave(const std::filesystem::path& path, int n) {
  auto out = Open(path);
  out << "<path id=\"wave\" d=\"M0 500";
  char buf[96];
  const double step = 1000.0 / n;
  const double w = 6.283185307179586 * 3 / 1000;  // three periods across the page
  for (int i = 1; i < n; ++i) {
    const double x = i * step, y = 500 + 400 * std::sin(w * x), slope = 400 * w * std::cos(w * x);
    // The incoming handle a third of a step back along the tangent; S mirrors it outward.
    std::snprintf(buf, sizeof buf, " S%.5f %.5f %.5f %.5f", x - step / 3, y - slope * step / 3, x, y);
    out << buf;
  }
  out << " Z\"/>\n</svg>\n";
  return path.string();
}

// A 2 x 2 mm square inside n groups, each the only child of the one around it.
inline std::string WriteNested(const std::filesystem::path& path, int n) {
  auto out = Open(path);
  out << "<g id=\"outer\">";
  for (int i = 1; i < n; ++i) out << "<g>";
  out << "<rect x=\"1\" y=\"1\" width=\"2\" height=\"2\"/>";
  for (int i = 0; i < n; ++i) out << "</g>";
  out << "\n</svg>\n";
  return path.string();
}

// One compound path of n squares of 0.5 x 0.5 mm side by side.
inline std::string WriteCompound(const std::filesystem::path& path, int n) {
  auto out = Open(path);
  out << "<path id=\"compound\" d=\"";
  for (int i = 0; i < n; ++i) out << "M" << i % 1000 << " " << i / 1000 % 1000 << " h0.5 v0.5 h-0.5 z ";
  out << "\"/>\n</svg>\n";
  return path.string();
}

}  // namespace huge
