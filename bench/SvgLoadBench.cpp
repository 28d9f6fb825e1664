// Loading an SVG of 100,000 paths beside pugixml's parse of the same bytes alone and beside
// `xmllint --noout` (libxml2-utils) on the same file, in one run.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <random>
#include <sstream>

#include "SvgImport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// 100,000 small closed paths with ids and fills, as a traced or nested sheet has them.
const std::string& PathsFile() {
  static const std::string path = [] {
    const fs::path dir = fs::temp_directory_path() / "ralo-bench-load";
    fs::create_directories(dir);
    const std::string file = (dir / "paths100k.svg").string();
    std::ofstream out(file);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000mm\" height=\"1000mm\" viewBox=\"0 0 1000 1000\">\n";
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 990);
    char buf[256];
    for (int i = 0; i < 100000; ++i) {
      const double x = u(rng), y = u(rng);
      std::snprintf(buf, sizeof buf, "<path id=\"p%d\" fill=\"#%06x\" d=\"M %.3f %.3f L %.3f %.3f C %.3f %.3f %.3f %.3f %.3f %.3f Z\"/>\n",
                    i, static_cast<unsigned>(rng() & 0xFFFFFF), x, y, x + 5, y, x + 8, y + 3, x + 4, y + 9, x, y + 6);
      out << buf;
    }
    out << "</svg>\n";
    return file;
  }();
  return path;
}

void Load_Ours(benchmark::State& state) {
  const std::string& file = PathsFile();
  for (auto _ : state) {
    std::string error;
    auto doc = host::svg::LoadSvg(file, error);
    if (!doc) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(doc.get());
  }
}
BENCHMARK(Load_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// pugixml's parse alone, with the reader's flags, of the bytes read from the file.
void Load_PugixmlParseAlone(benchmark::State& state) {
  const std::string& file = PathsFile();
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    pugi::xml_document xml;
    const auto r = xml.load_buffer(text.data(), text.size(), pugi::parse_full | pugi::parse_ws_pcdata,
                                   pugi::encoding_auto);
    if (!r) state.SkipWithError(r.description());
    benchmark::DoNotOptimize(xml.first_child());
  }
}
BENCHMARK(Load_PugixmlParseAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// A process of `xmllint --noout` on the file, start to end.
void Load_XmllintNoout(benchmark::State& state) {
  const std::string& file = PathsFile();
  std::vector<char*> argv = {const_cast<char*>("xmllint"), const_cast<char*>("--noout"),
                             const_cast<char*>(file.c_str()), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xmllint", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("xmllint is not installed (libxml2-utils)");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("xmllint failed");
  }
}
BENCHMARK(Load_XmllintNoout)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

namespace {

// --select with a list of n ids of the 100,000 paths: one look-up table per selection, so the
// time grows with n and the document, not with their product.
void Select_IdList(benchmark::State& state) {
  std::string error;
  static auto doc = host::svg::LoadSvg(PathsFile(), error);
  if (!doc) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::string list;
  for (int64_t i = 0; i < state.range(0); ++i) list += (i ? ",p" : "p") + std::to_string((i * 7919) % 100000);
  for (auto _ : state) {
    if (!host::svg::Select(*doc, list, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(doc->selection.size());
  }
}
BENCHMARK(Select_IdList)->ArgName("ids")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
