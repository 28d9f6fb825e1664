// `ralo area` and `ralo cost` on 10,000 letter-like shapes with holes, side by side with the same
// area computed by Python's svgelements, with the relative difference of the two areas.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Session.h"

namespace {

namespace fs = std::filesystem;

struct Document {
  fs::path dir;
  std::string svg;
  double exact = 0;  // the analytic net area, square millimetres
};

// An "O" (an ellipse with an elliptic hole), an "A" (a triangle with a triangular hole) and a
// "B" (a rectangle with two rectangular holes), repeated over a 100 x 100 grid of 10 mm cells.
const Document& Letters() {
  static const Document doc = [] {
    Document d;
    d.dir = fs::temp_directory_path() / "ralo-bench-area";
    fs::create_directories(d.dir / "root" / "ini" / "AI" / "Scale");
    std::ofstream(d.dir / "root" / "ini" / "AI" / "Scale" / "Config.ini") << "[Units]\r\nesUnits=0\r\n";
    d.svg = (d.dir / "letters.svg").string();
    std::ofstream out(d.svg);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000mm\" height=\"1000mm\" viewBox=\"0 0 1000 1000\">\n";
    for (int i = 0; i < 10000; ++i) {
      const double x = (i % 100) * 10 + 1, y = (i / 100) * 10 + 1;
      out << "<path d=\"";
      switch (i % 3) {
        case 0:  // O: rx 4, ry 4 outside; rx 2, ry 2.5 inside
          out << "M" << x + 8 << "," << y + 4 << " A4,4 0 1,1 " << x << "," << y + 4 << " A4,4 0 1,1 " << x + 8 << ","
              << y + 4 << " Z M" << x + 6 << "," << y + 4 << " A2,2.5 0 1,0 " << x + 2 << "," << y + 4
              << " A2,2.5 0 1,0 " << x + 6 << "," << y + 4 << " Z";
          d.exact += M_PI * (16 - 5);
          break;
        case 1:  // A: base 8, height 8; hole base 2, height 2
          out << "M" << x << "," << y + 8 << " L" << x + 4 << "," << y << " L" << x + 8 << "," << y + 8 << " Z M"
              << x + 3 << "," << y + 6 << " L" << x + 5 << "," << y + 6 << " L" << x + 4 << "," << y + 4 << " Z";
          d.exact += 32 - 2;
          break;
        default:  // B: 6 x 8 with two 2 x 2 holes
          out << "M" << x << "," << y << " H" << x + 6 << " V" << y + 8 << " H" << x << " Z M" << x + 2 << ","
              << y + 1 << " H" << x + 4 << " V" << y + 3 << " H" << x + 2 << " Z M" << x + 2 << "," << y + 5 << " H"
              << x + 4 << " V" << y + 7 << " H" << x + 2 << " Z";
          d.exact += 48 - 8;
      }
      out << "\"/>\n";
    }
    out << "</svg>\n";
    return d;
  }();
  return doc;
}

double RunRalo(const std::string& tool, benchmark::State& state) {
  const Document& d = Letters();
  cli::Options o;
  o.root = (d.dir / "root").string();
  o.doc = d.svg;
  o.tool = tool;
  std::ostringstream out, err;
  if (cli::Run(o, out, err) != 0) state.SkipWithError(err.str().c_str());
  const std::string text = out.str();
  const size_t at = text.find("Object Area");
  if (at == std::string::npos) return 0;
  return std::stod(text.substr(text.find_first_of("-0123456789", at + 11)));
}

void Area_Ours(benchmark::State& state) {
  double area = 0;
  for (auto _ : state) area = RunRalo("area", state);
  state.counters["area_mm2"] = area;
  state.counters["relative_to_exact"] = (area - Letters().exact) / Letters().exact;
}
BENCHMARK(Area_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void Cost_Ours(benchmark::State& state) {
  for (auto _ : state) RunRalo("cost", state);
}
BENCHMARK(Cost_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void Area_Svgelements(benchmark::State& state) {
  const std::string script = std::string(RALO_BENCH_DIR) + "/svg_area.py";
  const std::string command = "/usr/bin/python3 " + script + " " + Letters().svg + " 2>/dev/null";
  double area = 0;
  for (auto _ : state) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
      state.SkipWithError("python3 cannot be started");
      return;
    }
    char buf[64] = {};
    if (!fgets(buf, sizeof buf, p)) state.SkipWithError("svgelements printed nothing (is python3-svgelements installed?)");
    pclose(p);
    area = std::atof(buf);
  }
  state.counters["area_mm2"] = area;
  state.counters["relative_to_exact"] = (area - Letters().exact) / Letters().exact;
  const double ours = RunRalo("area", state);
  state.counters["relative_to_ours"] = (area - ours) / ours;
}
BENCHMARK(Area_Svgelements)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
