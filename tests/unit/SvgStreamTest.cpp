// Writing a document as it is made: the writer never holds the written text, nor the geometry of
// each copy of a large path, and a write that fails half way leaves the old file and says why.
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator counts what is in use itself.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "Document.h"
#include "FifoReader.h"
#include "SvgGzip.h"
#include "SvgImport.h"
#include "SvgSplice.h"
#include "platform/headless/FileWrite.h"

namespace {

namespace fs = std::filesystem;
using host::svg::detail::EncodingSink;
using host::svg::detail::FromUtf8;
using host::svg::detail::ReplacingSink;

// The bytes of the heap in use.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// Takes what is written into a string, or only looks at it: the largest piece it was handed,
// and how far the heap grew above `base` while the writer was at work.
class Recorder : public headless::ByteSink {
 public:
  explicit Recorder(bool keep) : keep_(keep) {}
  void Write(std::string_view b) override {
    largest = std::max(largest, b.size());
    total += b.size();
    for (unsigned char c : b) hash = (hash ^ c) * 1099511628211ull;
    if (keep_) bytes.append(b);
    // What this keeps is not the writer's.
    const size_t heap = HeapInUse() - bytes.capacity();
    if (heap > base) grown = std::max(grown, heap - base);
  }
  bool Restart() override {
    bytes.clear(), total = 0, hash = kSeed;
    return true;
  }
  bool Restartable() const override { return true; }

  static constexpr uint64_t kSeed = 1469598103934665603ull;
  size_t base = 0, grown = 0, largest = 0, total = 0;
  uint64_t hash = kSeed;
  std::string bytes;

 private:
  bool keep_;
};

uint64_t Hash(std::string_view b) {
  uint64_t h = Recorder::kSeed;
  for (unsigned char c : b) h = (h ^ c) * 1099511628211ull;
  return h;
}

class SvgStream : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ralo-svg-stream-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A master path of `points` corners and `copies` copies of it, every other one resized (its
  // data written anew) and the others only moved (their data the master's): tens of megabytes
  // when written.
  std::unique_ptr<host::Document> Copies(int points, int copies) {
    const fs::path path = dir / "master.svg";
    {
      std::ofstream out(path, std::ios::binary);
      out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\">\n<path id=\"m\" d=\"M0 0";
      for (int i = 1; i < points; ++i) out << " L" << 0.01 * i << " " << (i % 2 ? 5.5 : 0.25);
      out << " Z\"/>\n<text x=\"1\" y=\"9\">caf\xc3\xa9</text>\n</svg>\n";
    }
    std::string error;
    auto doc = host::svg::LoadSvg(path.string(), error);
    EXPECT_TRUE(doc) << error;
    if (!doc) return doc;
    auto& items = doc->layers[0].items;
    const host::ItemPtr master = items[0];
    for (int i = 0; i < copies; ++i) {
      host::ItemPtr c = master->Clone();
      if (i % 2)
        host::ScaleItem(*c, 0.5, 0.75, 0, 0);
      else
        host::TranslateItem(*c, i, 2 * i);
      items.push_back(c);
    }
    return doc;
  }

  fs::path dir;
};

TEST_F(SvgStream, ADocumentOfManyLargeCopiesIsWrittenInBoundedPiecesWithoutGrowingTheHeap) {
  const auto doc = Copies(10000, 100);
  ASSERT_TRUE(doc);
  std::string whole, error;
  ASSERT_TRUE(host::svg::WriteSvg(*doc, whole, error)) << error;
  ASSERT_GT(whole.size(), size_t{10} << 20);
  const uint64_t wholeHash = Hash(whole);
  whole.clear();
  whole.shrink_to_fit();

  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    Recorder r(compressed);
    r.base = HeapInUse();
    ASSERT_TRUE(host::svg::WriteSvgTo(*doc, r, error, compressed)) << error;
    EXPECT_LE(r.largest, host::svg::detail::Output::kPiece);
    // The tree of 100 copies, one copy's path data at a time, a piece and the compressor's state:
    // a small share of what is written, where holding the text or each copy's data would be
    // all of it.
    EXPECT_LT(r.grown, size_t{4} << 20) << "written: " << r.total;
    if (!compressed) {
      EXPECT_EQ(r.hash, wholeHash) << "the same bytes as written whole";
    } else {
      std::string inflated;
      ASSERT_TRUE(host::svg::Gunzip(r.bytes, inflated, error)) << error;
      EXPECT_EQ(Hash(inflated), wholeHash);
    }
  }
}

// Text in another encoding and the references put back come out as they would from the whole
// text, wherever the text is cut: a character or a reference cut in two is whole in the result.
TEST(SvgStreamPieces, EncodingAndReferencesComeOutAsFromTheWholeTextWhereverItIsCut) {
  const std::string texts[] = {
      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 end",  // two, three and four bytes
      "broken \xc3 then \xe2\x82 and \xf0\x9f\x98",         // sequences cut short in the text itself
      "\xff\xfe lone \x80 continuation",
  };
  const pugi::xml_encoding encodings[] = {pugi::encoding_latin1, pugi::encoding_utf16_le, pugi::encoding_utf16_be,
                                          pugi::encoding_utf32_le, pugi::encoding_utf32_be};
  for (const std::string& text : texts)
    for (const pugi::xml_encoding e : encodings) {
      const std::string want = FromUtf8(text, e);
      for (size_t a = 0; a <= text.size(); ++a)
        for (size_t b = a; b <= text.size(); ++b) {
          Recorder r(true);
          EncodingSink sink(r, e);
          sink.Write(std::string_view(text).substr(0, a));
          sink.Write(std::string_view(text).substr(a, b - a));
          sink.Write(std::string_view(text).substr(b));
          sink.Finish();
          ASSERT_EQ(r.bytes, want) << "encoding " << e << ", cut at " << a << " and " << b << " of " << text;
        }
    }

  const std::string from = "&amp;ns;", to = "&ns;";
  const std::string text = "a&amp;ns;&amp;ns;b&amp;n&amp;ns;&amp;amp;ns;;&amp;ns";
  const std::string want = "a&ns;&ns;b&amp;n&ns;&amp;amp;ns;;&amp;ns";
  for (size_t a = 0; a <= text.size(); ++a)
    for (size_t b = a; b <= text.size(); ++b) {
      Recorder r(true);
      ReplacingSink sink(r, from, to);
      sink.Write(std::string_view(text).substr(0, a));
      sink.Write(std::string_view(text).substr(a, b - a));
      sink.Write(std::string_view(text).substr(b));
      sink.Finish();
      ASSERT_EQ(r.bytes, want) << "cut at " << a << " and " << b;
    }
}

// A write that fails half way (the disk fills; a FIFO's reader goes away) fails the save with
// the reason, and a file that was there stays as it was, with no temporary beside it.
TEST_F(SvgStream, AWriteThatFailsHalfWayKeepsTheOldFileAndSaysWhy) {
  const auto doc = Copies(20000, 40);
  ASSERT_TRUE(doc);
  const fs::path target = dir / "out.svg";
  std::ofstream(target) << "old";
  // The file size limit stands for a full disk, in a process of its own; its signal does not end
  // the program.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit r{1 << 20, 1 << 20};
    ::setrlimit(RLIMIT_FSIZE, &r);
    std::string error;
    const bool told = !host::svg::SaveSvg(*doc, target.string(), error) && error.find("File too large") != std::string::npos;
    if (!told) std::fprintf(stderr, "saved, or not with the reason: %s\n", error.c_str());
    ::_exit(told ? 0 : 1);
  }
  // It ends within a deadline, or is ended.
  const int ends = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  ASSERT_GE(ends, 0);
  pollfd p{ends, POLLIN, 0};
  const bool ended = ::poll(&p, 1, 60000) == 1;
  if (!ended) ::kill(pid, SIGKILL);
  ::close(ends);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(ended) << "the save did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed with the reason; status " << status;
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 2) << "master.svg and out.svg, no temporary";

  // Into a FIFO, which cannot be started over, the edited document comes whole, as written
  // into a string.
  const fs::path fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    std::string whole, error;
    ASSERT_TRUE(host::svg::WriteSvg(*doc, whole, error)) << error;
    FifoReader all(fifo.string());
    ASSERT_TRUE(all.Opened());
    EXPECT_TRUE(host::svg::SaveSvg(*doc, fifo.string(), error)) << error;
    EXPECT_TRUE(all.Wait() == whole) << "the bytes read from the FIFO are those written whole";
  }

  // A reader that takes a few bytes and goes: the write fails with a broken pipe, and the
  // program goes on.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::thread take([&] {
    pollfd p{reader, POLLIN, 0};
    char b[16];
    if (::poll(&p, 1, 20000) > 0) (void)::read(reader, b, sizeof b);
    ::close(reader);
  });
  std::string error;
  const bool saved = host::svg::SaveSvg(*doc, fifo.string(), error);
  take.join();
  EXPECT_FALSE(saved);
  EXPECT_NE(error.find("Broken pipe"), std::string::npos) << error;
}

}  // namespace
