// Gzip-compressed SVG: told by its magic bytes, inflated whole, and refused with a reason when the
// stream is damaged, so a partial document is never measured.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Session.h"
#include "SvgGzip.h"
#include "SvgImport.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(RALO_FIXTURES) + "/svg/" + name; }

// Binary mode keeps the compressed bytes exact. A file that cannot be opened gives an empty
// string, not an error.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SvgzTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests running in parallel processes out of each
    // other's directories.
    dir = std::filesystem::temp_directory_path() /
          ("ralo-svgz-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A killed run never reaches TearDown, and process ids get reused, so leftovers are cleared
    // first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream((dir / name).string(), std::ios::binary) << bytes;
    return (dir / name).string();
  }
  std::filesystem::path dir;
};

TEST_F(SvgzTest, DamagedStreamsAreRefusedWithTheirReason) {
  const std::string gz = Bytes(Fixture("layers.svgz"));
  const std::string plain = Bytes(Fixture("layers.svg"));
  ASSERT_TRUE(host::svg::IsGzip(gz));
  std::string out, why;
  ASSERT_TRUE(host::svg::Gunzip(gz, out, why)) << why;
  EXPECT_EQ(out, plain);
  // Two members inflate to their concatenation, as gzip itself does.
  ASSERT_TRUE(host::svg::Gunzip(gz + gz, out, why)) << why;
  // `out` still held one copy from the first call, so this also shows that Gunzip replaces its
  // output; appending would give three copies.
  EXPECT_EQ(out, plain + plain);

  std::string flipped = gz;
  // XOR with a nonzero mask is certain to change the byte.
  flipped[gz.size() / 2] = static_cast<char>(flipped[gz.size() / 2] ^ 0x55);
  std::string badCrc = gz;
  // A gzip member ends with a 4-byte CRC and a 4-byte length, so size - 6 falls inside the CRC:
  // the data still inflates, and only the checksum disagrees.
  badCrc[gz.size() - 6] = static_cast<char>(badCrc[gz.size() - 6] ^ 1);
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
    // Rows that omit a limit get 1 GiB. The last row sets it one byte below the inflated size, the
    // smallest possible overrun.
    size_t limit = size_t{1} << 30;
  } cases[] = {
      {"magic only", gz.substr(0, 2), "truncated"},
      {"header only", gz.substr(0, 10), "truncated"},
      {"half", gz.substr(0, gz.size() / 2), "truncated"},
      {"trailer cut", gz.substr(0, gz.size() - 1), "truncated"},
      {"body damaged", flipped, "corrupt"},
      {"checksum wrong", badCrc, "corrupt"},
      {"garbage after", gz + "trailing", "garbage"},
      {"over the limit", gz, "too large", plain.size() - 1},
  };
  for (const Case& c : cases) {
    // Refilled for each case, so the emptiness check below proves that a refusal clears earlier
    // output.
    out = "stale";
    EXPECT_FALSE(host::svg::Gunzip(c.bytes, out, why, c.limit)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

TEST_F(SvgzTest, TheContentNotTheNameDecides) {
  std::string error;
  auto plain = host::svg::LoadSvg(Fixture("layers.svg"), error);
  ASSERT_TRUE(plain) << error;
  // Covers matching name and content, compressed bytes named .svg, and plain bytes named .svgz.
  for (const std::string& path : {Fixture("layers.svgz"), Write("compressed.svg", Bytes(Fixture("layers.svgz"))),
                                  Write("plain.svgz", Bytes(Fixture("layers.svg")))}) {
    auto doc = host::svg::LoadSvg(path, error);
    ASSERT_TRUE(doc) << path << ": " << error;
    // Must be fatal, since the loop below indexes both layer lists by the same i.
    ASSERT_EQ(doc->layers.size(), plain->layers.size()) << path;
    for (size_t i = 0; i < plain->layers.size(); ++i)
      EXPECT_EQ(doc->layers[i].items.size(), plain->layers[i].items.size()) << path;
  }
}

TEST_F(SvgzTest, TheCliRefusesACorruptDocumentAsABadArgument) {
  const std::string gz = Bytes(Fixture("layers.svgz"));
  cli::Options o;
  o.root = (dir / "root").string();
  o.tool = "length";
  o.doc = Write("cut.svgz", gz.substr(0, gz.size() / 2));
  std::ostringstream out, err;
  // The document is cut in half, so the inflater's truncation reason has to surface in the error
  // text, with nothing on standard output.
  EXPECT_EQ(cli::Run(o, out, err), 2);
  EXPECT_EQ(err.str(), "ralo: " + o.doc + ": not a readable compressed SVG: the compressed data is truncated\n");
  EXPECT_EQ(out.str(), "");
}

}  // namespace
