// The crash guard of the export: faults of this module's code and C++ exceptions end the guarded
// call, are logged, and leave the thread able to go on (and to be guarded again).
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "Win32TestSupport.h"
#include "platform/win32/SehGuard.h"
#include "platform/win32/WinText.h"
#include "ui/CrashLog.h"

namespace {

class SehGuardTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    DeleteFileW(win32::Wide(ui::CrashLogPath).c_str());
    Owns(ui::CrashLogPath);
  }
  static std::string Log() { return ReadBytes(ui::CrashLogPath); }
};

// Reached only through a pointer the compiler cannot see through, so the faults really happen.
int* volatile g_null = nullptr;
volatile int g_zero = 0;
volatile int g_sink = 0;

TEST_F(SehGuardTest, FaultsAndExceptionsEndTheCallAndAreLogged) {
  struct Case {
    const char* name;
    std::function<void()> body;
    bool ok;
    DWORD fault;
    const char* logged;  // what the log line says after "Crash <name>: "
  };
  const Case cases[] = {
      {"null write", [] { *g_null = 42; }, false, EXCEPTION_ACCESS_VIOLATION, "access violation (0xC0000005)"},
      {"null read", [] { g_sink = *g_null; }, false, EXCEPTION_ACCESS_VIOLATION, "access violation (0xC0000005)"},
      {"division", [] { g_sink = 7 / g_zero; }, false, EXCEPTION_INT_DIVIDE_BY_ZERO,
       "integer division by zero (0xC0000094)"},
      {"exception", [] { throw std::runtime_error("boom"); }, false, 0, "boom"},
      {"fine", [] { g_sink = 1; }, true, 0, nullptr},
  };
  for (const Case& c : cases) {
    DeleteFileW(win32::Wide(ui::CrashLogPath).c_str());
    bool reachedEnd = false;
    bool ok = win32::RunGuarded(
        [&] {
          c.body();
          reachedEnd = true;
        },
        c.name);
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_EQ(reachedEnd, c.ok) << c.name;
    EXPECT_EQ(win32::LastGuardedFault(), c.fault) << c.name;
    std::string log = Log();
    if (c.logged) {
      EXPECT_NE(log.find(std::string("  Crash ") + c.name + ": " + c.logged), std::string::npos) << log;
    } else {
      EXPECT_TRUE(log.empty()) << log;
    }
  }
}

TEST_F(SehGuardTest, NestedGuardCatchesInnerFaultAndOuterCallGoesOn) {
  int afterInner = 0;
  bool innerOk = true;
  bool outerOk = win32::RunGuarded(
      [&] {
        innerOk = win32::RunGuarded([] { *g_null = 1; }, "inner");
        afterInner = 1;
      },
      "outer");
  EXPECT_FALSE(innerOk);
  EXPECT_TRUE(outerOk);
  EXPECT_EQ(afterInner, 1);
  std::string log = Log();
  EXPECT_NE(log.find("Crash inner: access violation"), std::string::npos) << log;
  EXPECT_EQ(log.find("Crash outer"), std::string::npos) << log;
  // Without a guard the handler is gone again: a second guarded fault is still caught.
  EXPECT_FALSE(win32::RunGuarded([] { *g_null = 2; }, "again"));
}

TEST_F(SehGuardTest, EachThreadHasItsOwnGuard) {
  bool otherOk = true;
  std::thread other([&] { otherOk = win32::RunGuarded([] { *g_null = 3; }, "other thread"); });
  other.join();
  EXPECT_FALSE(otherOk);
  EXPECT_TRUE(win32::RunGuarded([] { g_sink = 2; }, "this thread"));
}

}  // namespace

namespace {

// After a caught fault the export runs nothing more, and says so once per refused call; a C++
// exception refuses nothing. A call from another thread than the first one's is refused.
TEST_F(SehGuardTest, TheExportGateRefusesCallsAfterAFaultAndFromOtherThreads) {
  win32::ExportGate gate;
  bool ran = false;
  EXPECT_FALSE(gate.Run([] { throw std::runtime_error("boom"); }, "thrown"));
  EXPECT_TRUE(gate.Run([&] { ran = true; }, "after the exception"));
  EXPECT_TRUE(ran);

  bool otherRan = false;
  std::thread other([&] { otherRan = gate.Run([] {}, "other thread"); });
  other.join();
  EXPECT_FALSE(otherRan);
  EXPECT_NE(Log().find("  Refused other thread: called from another thread than the first call's\r\n"),
            std::string::npos) << Log();

  EXPECT_FALSE(gate.Run([] { *g_null = 1; }, "faulting"));
  EXPECT_TRUE(gate.Faulted());
  ran = false;
  EXPECT_FALSE(gate.Run([&] { ran = true; }, "next"));
  EXPECT_FALSE(ran);
  const std::string log = Log();
  EXPECT_NE(log.find("  Crash faulting: access violation"), std::string::npos) << log;
  EXPECT_NE(log.find("  Refused next: an earlier fault left the library in an unknown state\r\n"), std::string::npos)
      << log;
}

}  // namespace
