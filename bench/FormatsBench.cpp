// Reading PDF and DXF documents, measured as batch measures them (Length, Area and Cost from the
// tools' models), at n and 10 n: a PDF of 10 and 100 pages (every page a row), a DXF of 10,000 and
// 100,000 entities. Pages or entities a second staying level shows linear time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BatchWorker.h"

namespace fs = std::filesystem;

namespace {

fs::path BenchDir() {
  const fs::path dir = fs::temp_directory_path() / ("ralo-bench-formats-" + std::to_string(::getpid()));
  fs::create_directories(dir / "root");
  return dir;
}

// A PDF of `pages` pages, each with 40 filled and stroked paths of lines and curves, a text
// object and a form.
std::string ManyPagePdf(int pages) {
  std::vector<std::string> objs = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  const int form = 3;
  objs.push_back("<< /Length 31 /Type /XObject /Subtype /Form /BBox [0 0 600 800] >>\nstream\n0 0 m 100 100 l 200 0 l h f\n\nendstream");
  for (int p = 0; p < pages; ++p) {
    std::string content = "BT /F1 12 Tf 20 780 Td (Page) Tj ET /Fm0 Do\n";
    for (int i = 0; i < 40; ++i) {
      const int x = 10 + (i % 8) * 70, y = 10 + (i / 8) * 140;
      content += std::to_string(x) + " " + std::to_string(y) + " m " + std::to_string(x + 50) + " " +
                 std::to_string(y) + " l " + std::to_string(x + 60) + " " + std::to_string(y + 40) + " " +
                 std::to_string(x + 30) + " " + std::to_string(y + 90) + " " + std::to_string(x) + " " +
                 std::to_string(y + 60) + " c h B\n";
    }
    const int pageObj = static_cast<int>(objs.size()) + 1;
    objs.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents " + std::to_string(pageObj + 1) +
                   " 0 R /Resources << /XObject << /Fm0 " + std::to_string(form) +
                   " 0 R >> /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
    objs.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    kids += std::to_string(pageObj) + " 0 R ";
  }
  objs[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  std::string out = "%PDF-1.5\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objs.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objs.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  return out + "trailer\n<< /Size " + std::to_string(objs.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

// A DXF of `n` entities on a grid: lines, circles, arcs and closed polylines with a bulge, and
// every hundredth an insert of a small block.
std::string ManyEntityDxf(int n) {
  std::string s = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n"
                  "0\nBLOCK\n8\n0\n2\nmark\n70\n0\n10\n0\n20\n0\n30\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                  "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n0.5\n0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < n; ++i) {
    const double x = (i % 300) * 10.0, y = (i / 300) * 10.0;
    const std::string X = std::to_string(x), Y = std::to_string(y);
    switch (i % 5) {
      case 0: s += "0\nLINE\n8\ncut\n10\n" + X + "\n20\n" + Y + "\n30\n0\n11\n" + std::to_string(x + 8) + "\n21\n" + Y + "\n31\n0\n"; break;
      case 1: s += "0\nCIRCLE\n8\ncut\n10\n" + X + "\n20\n" + Y + "\n30\n0\n40\n4\n"; break;
      case 2: s += "0\nARC\n8\ncut\n10\n" + X + "\n20\n" + Y + "\n30\n0\n40\n4\n50\n10\n51\n250\n"; break;
      case 3:
        s += "0\nLWPOLYLINE\n8\ncut\n90\n4\n70\n1\n10\n" + X + "\n20\n" + Y + "\n10\n" + std::to_string(x + 8) + "\n20\n" + Y +
             "\n42\n0.5\n10\n" + std::to_string(x + 8) + "\n20\n" + std::to_string(y + 8) + "\n10\n" + X + "\n20\n" +
             std::to_string(y + 8) + "\n";
        break;
      default:
        s += i % 100 == 4 ? "0\nINSERT\n8\ncut\n2\nmark\n10\n" + X + "\n20\n" + Y + "\n30\n0\n41\n2\n42\n2\n50\n45\n"
                          : "0\nLINE\n8\nengrave\n10\n" + X + "\n20\n" + Y + "\n30\n0\n11\n" + X + "\n21\n" +
                                std::to_string(y + 8) + "\n31\n0\n";
    }
  }
  return s + "0\nENDSEC\n0\nEOF\n";
}

void MeasureFile(benchmark::State& state, const std::string& name, const std::string& bytes, int units) {
  const fs::path dir = BenchDir();
  const std::string path = (dir / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  cli::DocumentMeasurer measurer((dir / "root").string());
  size_t rows = 0;
  for (auto _ : state) {
    const auto r = measurer.Measure(path);
    rows = r.size();
    if (r.empty() || !r[0].Measured()) {
      state.SkipWithError(r.empty() ? "no row" : r[0].error.c_str());
      break;
    }
    benchmark::DoNotOptimize(r);
  }
  state.counters["rows"] = static_cast<double>(rows);
  // pages or entities a second: level from n to 10 n when the time is linear
  state.counters["per_second"] = benchmark::Counter(static_cast<double>(units), benchmark::Counter::kIsIterationInvariantRate);
  fs::remove_all(dir);
}

void PdfPages(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  MeasureFile(state, "pages.pdf", ManyPagePdf(pages), pages);
}

void DxfEntities(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  MeasureFile(state, "entities.dxf", ManyEntityDxf(n), n);
}

}  // namespace

BENCHMARK(PdfPages)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(DxfEntities)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
