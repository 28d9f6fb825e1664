// Hostile files and surroundings, met through the ralo program as a user meets them: settings
// files that are folders, folders that cannot be made, a disk that fills while a file is written,
// broken and huge language files and price lists, and SVG documents built to hurt. Each run
// must end within its deadline with the behaviour the tools give or a one-line error and exit
// code 2: never a crash, never a hang, never a half-written file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifndef RALO_BIN
#error "RALO_BIN must name the ralo program"
#endif

namespace {

namespace fs = std::filesystem;

// An exitCode of -1 is also what RunRalo returns when its pipes cannot be made, and 127 means the
// program could not be started. The tests below accept nothing outside 0 to 2, so these and the
// signal codes fail them.
struct Outcome {
  int exitCode = -1;  // -1: killed at the deadline; 128 + n: ended by signal n
  std::string out, err;
};

// Runs ralo with the arguments; fileSizeLimit > 0 makes every file write past that many bytes
// fail as on a full disk (standard output and error are pipes, which the limit spares).
Outcome RunRalo(const std::vector<std::string>& args, int deadlineSeconds, rlim_t fileSizeLimit = 0) {
  // Output and error get a pipe each, so a test can look for JSON in one and a one-line message in
  // the other.
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // Once copied onto 1 and 2, the original descriptors are closed so that the program inherits
    // no spare pipe ends.
    close(outPipe[0]), close(outPipe[1]), close(errPipe[0]), close(errPipe[1]);
    if (fileSizeLimit) {
      // An ignored signal stays ignored across execv, and so does the size limit set below, so
      // both reach the program although they are set here. The hard limit is lowered with the soft
      // one.
      signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the program
      rlimit r{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &r);
    }
    // The vector holds bare pointers into args, which outlives the call. By convention the first
    // entry is the program itself, and execv needs the null pointer at the end.
    std::vector<char*> argv{const_cast<char*>(RALO_BIN)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(RALO_BIN, argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and the buffered output copied
    // from the test process, which would otherwise run and be written a second time.
    _exit(127);
  }
  // The parent must drop its own write ends. While it held them, read would never report the end
  // of the stream and every run would last until the deadline.
  close(outPipe[1]), close(errPipe[1]);
  Outcome o;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  bool killed = false;
  // Both pipes are drained in one loop while the program runs. Reading one to its end first could
  // block for good: the program would stall on the other once that pipe was full. The loop ends
  // when both have reached their end or the deadline has passed.
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    // The wait is capped at one second and at the time left: with 120 s to go it is 1000 ms, with
    // 300 ms to go it is 300. A silent program therefore cannot hold the loop past the deadline.
    if (poll(fds, 2, static_cast<int>(std::min<long long>(left, 1000))) < 0) break;
    for (int i = 0; i < 2; ++i)
      if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
        char buf[65536];
        const ssize_t n = read(fds[i].fd, buf, sizeof buf);
        // A hang-up can arrive with bytes still in the pipe, so a pipe counts as finished only
        // when read returns 0 or fails, not when POLLHUP is seen.
        if (n <= 0) {
          close(fds[i].fd);
          // poll skips negative descriptors, and the closing loop after this one tests for them,
          // so the pipe is neither polled nor closed again.
          fds[i].fd = -1;
          --open;
        } else {
          (i == 0 ? o.out : o.err).append(buf, static_cast<size_t>(n));
        }
      }
  }
  // Pipes are still open here only when the loop was left early, for instance at the deadline.
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  // Collects the ended child, so that no zombie stays behind, and gets its status.
  waitpid(pid, &status, 0);
  // Tested before the status, which after the SIGKILL above would read as signal 9 and give 137
  // instead of -1. A segmentation fault of the program's own, signal 11, gives 139.
  if (killed)
    o.exitCode = -1;
  else if (WIFEXITED(status))
    o.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    o.exitCode = 128 + WTERMSIG(status);
  return o;
}

// Gives each test a folder of its own under the system's temporary folder, with one good document
// in it. The viewBox maps one unit to one millimetre, so the square from 10 to 60 has sides of 50
// mm. Write, Read and Leftovers take paths relative to that folder, while Root and Doc return full
// paths for the command line.
class HostileFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random numbers keep test processes that run side by side out of each other's folders.
    dir = fs::temp_directory_path() / ("ralo-hostile-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
    Write("sq.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
          "<path id=\"sq\" fill=\"#ff0000\" d=\"M10,10 H60 V60 H10 Z\"/></svg>");
  }
  void TearDown() override {
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Write(const std::string& relative, const std::string& bytes) {
    const fs::path p = dir / relative;
    fs::create_directories(p.parent_path());
    // Binary mode keeps CR LF pairs and NUL bytes as given. The stream is a temporary, closed at
    // the end of the statement, so the bytes are in the file before the program starts.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  // A file that cannot be opened reads as an empty string, so comparing with the old content also
  // catches a file that was lost.
  std::string Read(const std::string& relative) {
    std::ifstream in(dir / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A fresh root folder for one case.
  std::string Root(const std::string& name) { return (dir / name).string(); }
  std::string Doc() { return (dir / "sq.svg").string(); }
  // The files a write that failed left beside its target (its temporary files).
  std::vector<std::string> Leftovers(const std::string& relativeFolder) {
    std::vector<std::string> out;
    // A folder that does not exist sets the error code and gives no entries, so the result is an
    // empty list and not an exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir / relativeFolder, ec))
      if (e.path().filename().string().find(".tmp") != std::string::npos) out.push_back(e.path().filename().string());
    return out;
  }
  // True when the first newline is also the last character: "abc\n" passes, "a\nb\n" and "abc" do
  // not. The test for empty is needed because size() - 1 would wrap round to npos, which is what
  // find returns there.
  static bool OneLine(const std::string& s) { return !s.empty() && s.find('\n') == s.size() - 1; }

  fs::path dir;
};

constexpr int kDeadline = 120;  // seconds; far above what any case takes, even under the sanitizers

TEST_F(HostileFilesTest, SettingsThatCannotBeReadOrWrittenGiveTheDesignValuesAndLoseNothing) {
  const std::string old = "[eLength]\r\nelUnits=2\r\nelCost=7\r\n";
  struct Case {
    const char* what;
    std::function<void(const std::string& root)> prepare;
    rlim_t fileSizeLimit;
    std::function<void(const std::string& root, const Outcome&)> check;
    // The first three cases leave out these two members and so press OK in the length tool, which
    // has it save its settings. The last case names its own tool and steps.
    const char* tool = "length";
    std::vector<std::string> steps = {"--set", "elCost=3", "--press", "OKButton"};
  };
  // Larger than the limit: rewriting it cannot land.
  const std::string oldPrices = "[Vinyl]\r\nCost=12.5\r\n[Banner]\r\nCost=3\r\n[Mesh]\r\nCost=4\r\n";
  const Case cases[] = {
      {"the settings file is a folder",
       [&](const std::string& r) { fs::create_directories(fs::path(r) / "ini/AI/Length/Config.ini/inner"); }, 0,
       [&](const std::string& r, const Outcome& o) {
         EXPECT_NE(o.out.find("\"class\": \"TeLengthFm\""), std::string::npos) << o.out;
         EXPECT_NE(o.out.find("\"index\": 0"), std::string::npos) << "the unit is the design one";
         // The inner folder makes Config.ini a folder with content, so finding it again shows that
         // saving did not clear the way by deleting.
         EXPECT_TRUE(fs::is_directory(fs::path(r) / "ini/AI/Length/Config.ini/inner"));
       }},
      {"the settings folder cannot be made (a file stands where it should be)",
       [&](const std::string& r) { Write(fs::path(r).filename().string() + "/ini/AI", "a file, not a folder"); }, 0,
       [&](const std::string& r, const Outcome& o) {
         EXPECT_EQ(Read(fs::path(r).filename().string() + "/ini/AI"), "a file, not a folder");
       }},
      {"the disk fills while the settings are saved",
       [&](const std::string& r) { Write(fs::path(r).filename().string() + "/ini/AI/Length/Config.ini", old); }, 40,
       [&](const std::string& r, const Outcome& o) {
         // The root arrives as a full path, but Read and Leftovers want one relative to the test's
         // folder, hence the last component alone.
         const std::string name = fs::path(r).filename().string();
         EXPECT_EQ(Read(name + "/ini/AI/Length/Config.ini"), old) << "the old file stays whole";
         EXPECT_EQ(Leftovers(name + "/ini/AI/Length"), std::vector<std::string>{}) << "no half file";
       }},
      {"the disk fills while a price list is saved (a new sheet added in the cost settings)",
       [&](const std::string& r) { Write(fs::path(r).filename().string() + "/ini/AI/Cost/Sheet.ini", oldPrices); }, 30,
       [&](const std::string& r, const Outcome& o) {
         const std::string name = fs::path(r).filename().string();
         // Without this check the case could pass for the wrong reason: a list that was never
         // edited also stays as it was.
         EXPECT_NE(o.out.find("\"class\": \"TCostAddFm\""), std::string::npos) << "the price editor was shown";
         // The old list is 54 bytes long and the limit is 30, so even writing it back unchanged
         // would fail.
         EXPECT_EQ(Read(name + "/ini/AI/Cost/Sheet.ini"), oldPrices) << "the old list stays whole";
         EXPECT_EQ(Leftovers(name + "/ini/AI/Cost"), std::vector<std::string>{}) << "no half file";
       },
       "cost", {"--press", "qwe1", "--press", "ToolButton4"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = Root("settings" + std::to_string(n++));
    // The root has its own number and exists before prepare runs, so no case sees the files of
    // another.
    fs::create_directories(root);
    c.prepare(root);
    std::vector<std::string> args = {"--root", root, "--doc", Doc(), "--json"};
    args.insert(args.end(), c.steps.begin(), c.steps.end());
    args.push_back(c.tool);
    const Outcome o = RunRalo(args, kDeadline, c.fileSizeLimit);
    EXPECT_GE(o.exitCode, 0) << "killed at the deadline";
    // Only 0 and 1 pass: these surroundings must not make the program refuse to run with code 2.
    EXPECT_LE(o.exitCode, 1) << o.err;
    // rfind with position 0 looks at the very start alone, so this asks whether the output begins
    // with the JSON object.
    EXPECT_EQ(o.out.rfind("{", 0), 0u) << o.out.substr(0, 200);
    c.check(root, o);
  }
}

TEST_F(HostileFilesTest, AListExportThatCannotBeWrittenIsToldAndKeepsTheOldFile) {
  struct Case {
    const char* what;
    std::string saveAs;
    rlim_t fileSizeLimit;
  };
  // The path given to --save-as has no extension, yet the file to protect is rows.csv, the name
  // the message must also carry.
  Write("csv/rows.csv", "the old rows\r\n");
  const Case cases[] = {
      {"a folder that does not exist", (dir / "no/such/folder/rows").string(), 0},
      {"the disk fills while the rows are written", (dir / "csv/rows").string(), 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = RunRalo({"--root", Root("csv-root"), "--doc", Doc(), "--press", "qwer1", "--save-as", c.saveAs, "--json", "cost"},
                              kDeadline, c.fileSizeLimit);
    EXPECT_GE(o.exitCode, 0) << "killed at the deadline";
    EXPECT_LE(o.exitCode, 2) << o.err;
    EXPECT_NE(o.out.find("rows.csv"), std::string::npos) << "the message names the file: " << o.out;
    EXPECT_EQ(Read("csv/rows.csv"), "the old rows\r\n");
    EXPECT_EQ(Leftovers("csv"), std::vector<std::string>{});
    // The export must not create the missing folders on its way to failing.
    EXPECT_FALSE(fs::exists(dir / "no"));
  }
}

TEST_F(HostileFilesTest, BrokenAndHugeLanguageFilesAndPriceListsAreReadToTheEnd) {
  std::string sections;
  for (int i = 0; i < 100000; ++i) sections += "[T" + std::to_string(i) + "]\r\n-1=x\r\n";
  std::string priceList;
  // Prices run from 0,5 to 96,5, with a comma as the decimal sign.
  for (int i = 0; i < 100000; ++i) priceList += "[Sheet " + std::to_string(i) + "]\r\nCost=" + std::to_string(i % 97) + ",5\r\n";
  struct Case {
    const char* what;
    const char* file;  // under the root
    std::string bytes;
    const char* tool;
  };
  const Case cases[] = {
      {"invalid UTF-8", "ini/LangAI.ini", "[TConfFm]\r\n-1=\xC3\x28\xA0\xA1\xFF\xFE\xED\xA0\x80\r\n", "about"},
      {"odd-length UTF-16", "ini/LangAI.ini", std::string("\xFF\xFE[\0T\0C\0o\0n\0f\0F\0m\0]\0\r", 22), "about"},
      {"a byte-order mark and nothing else", "ini/LangAI.ini", "\xEF\xBB\xBF", "about"},
      {"a UTF-16 mark and nothing else", "ini/HintAI.ini", "\xFF\xFE", "about"},
      {"100,000 sections", "ini/LangAI.ini", sections, "about"},
      {"a 1 MB line", "ini/HintAI.ini", "[TConfFm]\r\n-1=" + std::string(1 << 20, 'h') + "\r\n", "about"},
      {"a price list of 100,000 sections", "ini/AI/Cost/Sheet.ini", priceList, "cost"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string root = Root("lang" + std::to_string(n++));
    Write(fs::path(root).filename().string() + "/" + c.file, c.bytes);
    // The time is only printed for the reader. What fails a slow case is the deadline inside
    // RunRalo.
    const auto start = std::chrono::steady_clock::now();
    const Outcome o = RunRalo({"--root", root, "--doc", Doc(), "--json", c.tool}, kDeadline);
    // Stricter than the tests above: damaged or huge texts must not even change the exit code.
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out.rfind("{", 0), 0u) << o.out.substr(0, 200);
    std::printf("  %-40s exit %d in %.2f s\n", c.what, o.exitCode,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

TEST_F(HostileFilesTest, SvgDocumentsBuiltToHurtAreMeasuredOrRefusedInOneLine) {
  // The external entity below points at this file, so its text in the output would prove that the
  // document made the program read it.
  Write("secret.txt", "SECRET-CONTENT");
  const std::string ns = "xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
  // Each element refers to the one before it, so reaching the path from the last <use> takes
  // 10,001 steps. Code that recurses once per step is tested for its stack.
  std::string chain = "<svg " + ns + "><defs><path id=\"u0\" d=\"M0,0 H10 V10 Z\"/>";
  for (int i = 1; i <= 10000; ++i)
    chain += "<use id=\"u" + std::to_string(i) + "\" xlink:href=\"#u" + std::to_string(i - 1) + "\"/>";
  chain += "</defs><use xlink:href=\"#u10000\"/></svg>";
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\">";
  // Each entity holds ten references to the one before. The first is 10 characters, b is 100 and k
  // would be 10 to the power of 11, all from a few hundred bytes of file.
  for (char c = 'b'; c <= 'k'; ++c) {
    std::string refs;
    for (int i = 0; i < 10; ++i) refs += std::string("&") + static_cast<char>(c - 1) + ";";
    laughs += std::string("<!ENTITY ") + c + " \"" + refs + "\">";
  }
  laughs += "]><svg " + ns + "><text>&k;</text><path d=\"M0,0 H5\"/></svg>";
  std::string nul = "<svg " + ns + "><path d=\"M0,0 H10\"/>";
  // The length is passed because the literal contains NUL bytes. Built from the pointer alone, the
  // string would end at the first one and be empty.
  nul += std::string("\0\0<path d=\"M0\0,0 H20\"/>", 22) + "</svg>";
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"an external entity", "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file://" + (dir / "secret.txt").string() +
                                 "\">]><svg " + ns + "><text>&x;</text><path id=\"p\" d=\"M0,0 H10\"/></svg>"},
      {"a DOCTYPE that expands a billion times", laughs},
      {"a <use> that uses itself", "<svg " + ns + "><use id=\"a\" xlink:href=\"#a\"/><g id=\"g\"><use xlink:href=\"#g\"/></g>"
                                   "<path d=\"M0,0 H10\"/></svg>"},
      {"<use> chained 10,000 deep", chain},
      {"a 50 MB attribute", "<svg " + ns + "><path d=\"M0,0" + std::string(50 << 20, ' ') + "H10\" class=\"" +
                                std::string(1 << 20, 'c') + "\"/></svg>"},
      {"NUL bytes", nul},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("hostile.svg", c.bytes);
    const auto start = std::chrono::steady_clock::now();
    const Outcome o = RunRalo({"--root", Root("svg-root"), "--doc", (dir / "hostile.svg").string(), "--json", "length"}, kDeadline);
    // Both measuring the document and refusing it are accepted, but a refusal has to be exactly
    // one line on standard error.
    EXPECT_TRUE(o.exitCode == 0 || (o.exitCode == 2 && OneLine(o.err))) << "exit " << o.exitCode << ": " << o.err;
    EXPECT_EQ(o.out.find("SECRET-CONTENT"), std::string::npos) << "another file was read";
    // One mebibyte is far below the expanded entities and the 50 MB of spaces, and also catches
    // the class attribute of that size being echoed whole.
    EXPECT_LT(o.out.size(), size_t{1} << 20) << "something was expanded";
    std::printf("  %-40s exit %d in %.2f s %s\n", c.what, o.exitCode,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), o.err.c_str());
  }
}

}  // namespace
