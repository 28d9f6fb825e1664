// The fuzz targets replayed on their committed inputs: the seed corpora and every input that once
// found a fault (fuzz/regressions/TARGET/NAME). Each runs natively and under the sanitizers here;
// scripts/fuzz explores further with libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Targets.h"
#include "platform/Platform.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*run)(const uint8_t*, size_t);
};
const Target kTargets[] = {{"ini", fuzz::Ini},
                           {"language", fuzz::Language},
                           {"numericedit", fuzz::NumericEdit},
                           {"svg", fuzz::Svg},
                           {"geometry", fuzz::Geometry},
                           {"pdf", fuzz::Pdf},
                           {"dxf", fuzz::Dxf}};

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RunFile(const Target& t, const fs::path& file) {
  SCOPED_TRACE(file.string());
  const std::string data = Bytes(file);
  EXPECT_EQ(t.run(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0);
  platform::SetCurrent(nullptr);
}

// Runs the input that found a fault through its target (a crash or a broken invariant aborts).
void Regression(const char* target, const char* name) {
  for (const Target& t : kTargets)
    if (std::string(t.name) == target) {
      const fs::path file = fs::path(RALO_FUZZ_DIR) / "regressions" / target / name;
      ASSERT_TRUE(fs::exists(file)) << file;
      RunFile(t, file);
      return;
    }
  FAIL() << "no target " << target;
}

TEST(FuzzReplayTest, EverySeedRunsCleanThroughItsTarget) {
  for (const Target& t : kTargets) {
    const fs::path dir = fs::path(RALO_FUZZ_DIR) / "corpus" / t.name;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      RunFile(t, entry.path());
      ++files;
    }
    EXPECT_GT(files, 0u) << t.name;
  }
}

// 100,000 coincident sub-paths in one compound path: every box overlaps every other, so the grid
// over the boxes culls nothing and marking the holes pair by pair took minutes.
TEST(FuzzReplayTest, CoincidentSubPathsMarkHolesOncePerDistinctOutline) {
  Regression("geometry", "coincident-subpaths");
}

// 100,000 copies of a closed sub-path that ends at another height than it starts: the sweep takes
// such sub-paths pair by pair, and 100,000 of them took over 20 s in the fuzzing build. Copies of
// one outline are now paired once.
TEST(FuzzReplayTest, CopiesOfAnOutlineThatEndsElsewhereArePairedOnce) {
  Regression("geometry", "copied-outlines-that-end-elsewhere");
}

// 700,000 copied points in 100,000 sub-paths: linear, but over 30 s a run in the fuzzing build.
// The target copies at most 200,000 points an input.
TEST(FuzzReplayTest, ManyCopiedPointsStayWithinTheTargetsBudget) { Regression("geometry", "many-copied-points"); }

// A factor of 3.6e-307 set by code, then typing: the typed number divided by the factor overflowed
// and the value became infinite.
TEST(FuzzReplayTest, ATypedNumberThatOverflowsThroughTheFactorKeepsTheValue) {
  Regression("numericedit", "tiny-factor-overflow");
}

// A root whose width and height are each given twice: the writer matched an attribute by its
// name alone and wrote the second width's text for the first.
TEST(FuzzReplayTest, AnAttributeGivenTwiceIsWrittenBackAsItWas) {
  Regression("svg", "root-with-attributes-given-twice.svg");
}

// A viewBox 1e44 units wide: the map from a container's user space to points and back was not
// exactly the identity, so untouched elements got translations of 4e43 units.
TEST(FuzzReplayTest, UntouchedElementsOfAVastViewBoxStayAsTheyWere) { Regression("svg", "vast-viewbox.svg"); }

}  // namespace
