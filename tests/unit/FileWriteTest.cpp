// The one file writer behind every file the system writes: the SVG writer, the batch's outputs and
// the platform's settings and lists. Each goes through a link to the file it names (the link
// stays), keeps the mode of the file it replaces, leaves no temporary behind, and writes into a
// FIFO in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "BatchOutput.h"
#include "FifoReader.h"
#include "Document.h"
#include "SvgImport.h"
#include "peers/headless/HeadlessPlatform.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ralo-filewrite-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "real");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// A writer under test: writes its bytes to the path, and the text its file must contain.
struct Writer {
  const char* name;
  std::function<bool(const std::string& path)> write;
  std::string mark;
};

std::vector<Writer> Writers(const fs::path& dir) {
  static host::Document empty;  // an empty A4 document
  return {
      {"the SVG writer", [](const std::string& path) {
         std::string why;
         return host::svg::SaveSvg(empty, path, why);
       }, "<svg"},
      {"the batch's CSV", [](const std::string& path) {
         std::string why;
         cli::BatchRow row;
         row.file = "x.svg";
         return cli::WriteOutputTarget({"--csv", path, cli::BatchCsv}, {row}, why);
       }, "x.svg"},
      {"the platform's text files", [dir](const std::string& path) {
         // The platform maps c:\Ralo\ to its root: the path is given relative to the root.
         headless::HeadlessPlatform p(dir.string());
         return p.WriteTextFile("c:\\Ralo\\" + fs::path(path).lexically_relative(dir).string(), "[S]\r\nk=v\r\n");
       }, "k=v"},
  };
}

TEST_F(FileWriteTest, EveryWriterFollowsLinksKeepsTheModeAndLeavesNoTemporary) {
  for (const Writer& w : Writers(dir)) {
    SCOPED_TRACE(w.name);
    fs::remove_all(dir / "real");
    fs::create_directories(dir / "real");
    fs::remove(dir / "link");
    std::ofstream(dir / "real/target") << "old";
    fs::permissions(dir / "real/target", fs::perms(0604));
    fs::create_symlink("real/target", dir / "link");
    ASSERT_TRUE(w.write((dir / "link").string()));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_NE(Slurp(dir / "real/target").find(w.mark), std::string::npos);
    EXPECT_EQ(fs::status(dir / "real/target").permissions(), fs::perms(0604));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), {}), 1);
  }
}

TEST_F(FileWriteTest, EveryWriterWritesIntoAFifoInPlace) {
  for (const Writer& w : Writers(dir)) {
    SCOPED_TRACE(w.name);
    const fs::path fifo = dir / "real/pipe";
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FifoReader reader(fifo.string());
    ASSERT_TRUE(reader.Opened());
    const bool writerDone = w.write(fifo.string());
    const std::string got = reader.Wait();
    EXPECT_TRUE(writerDone);
    EXPECT_NE(got.find(w.mark), std::string::npos) << got;
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
  }
}

}  // namespace
