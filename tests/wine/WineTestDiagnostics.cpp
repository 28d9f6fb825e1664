// Linked into every Windows test program: makes a test that dies or hangs under Wine say where.
//  - stdout and stderr are unbuffered, so what a test printed is not lost with the process (a
//    pipe is fully buffered by the C runtime, and a killed or crashed program never flushes it);
//  - an exception that nothing handles prints its code, address and the stack before the process
//    ends with that code;
//  - a watchdog prints the main thread's stack once the program has run longer than the test's
//    time limit allows (RALO_TEST_WATCHDOG_SECONDS, 100 by default; ctest ends a test at 120), so
//    a hang shows its place instead of only a timeout.
// Stacks are printed as module+offset; `x86_64-w64-mingw32-addr2line -f -C -e <module> <offset+base>`
// or the printed symbol names turn them into lines.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

HANDLE mainThread = nullptr;

void PrintFrame(int n, DWORD64 pc) {
  HMODULE module = nullptr;
  wchar_t name[MAX_PATH] = L"?";
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(pc), &module) &&
      module) {
    GetModuleFileNameW(module, name, MAX_PATH);
    const wchar_t* base = wcsrchr(name, L'\\');
    std::fprintf(stderr, "  #%-2d %ls+0x%llx (base 0x%llx)\n", n, base ? base + 1 : name,
                 static_cast<unsigned long long>(pc - reinterpret_cast<DWORD64>(module)),
                 static_cast<unsigned long long>(reinterpret_cast<DWORD64>(module)));
  } else {
    std::fprintf(stderr, "  #%-2d 0x%llx\n", n, static_cast<unsigned long long>(pc));
  }
}

// Walks a stack from a captured context with the x64 unwind tables (no symbol library needed).
void PrintStack(CONTEXT context) {
  for (int n = 0; n < 64 && context.Rip; ++n) {
    PrintFrame(n, context.Rip);
    DWORD64 imageBase = 0;
    PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
    if (!function) {
      // A leaf function: the return address is on top of the stack.
      context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
      context.Rsp += 8;
      continue;
    }
    void* handlerData = nullptr;
    DWORD64 establisher = 0;
    RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData, &establisher,
                     nullptr);
  }
}

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* info) {
  std::fprintf(stderr, "\nUnhandled exception 0x%08lx at 0x%llx in the test program; stack:\n",
               info->ExceptionRecord->ExceptionCode,
               static_cast<unsigned long long>(reinterpret_cast<DWORD64>(info->ExceptionRecord->ExceptionAddress)));
  PrintStack(*info->ContextRecord);
  std::fflush(stderr);
  return EXCEPTION_EXECUTE_HANDLER;
}

DWORD WINAPI Watch(void*) {
  int seconds = 100;
  if (const char* s = std::getenv("RALO_TEST_WATCHDOG_SECONDS")) seconds = std::atoi(s);
  if (seconds <= 0) return 0;
  Sleep(static_cast<DWORD>(seconds) * 1000);  // the watchdog's own deadline, not a wait for a condition
  std::fprintf(stderr, "\nThe test program still runs after %d s; the main thread's stack:\n", seconds);
  if (SuspendThread(mainThread) != static_cast<DWORD>(-1)) {
    CONTEXT context{};
    context.ContextFlags = CONTEXT_FULL;
    if (GetThreadContext(mainThread, &context)) PrintStack(context);
    ResumeThread(mainThread);
  }
  std::fflush(stderr);
  return 0;
}

struct Install {
  Install() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    SetUnhandledExceptionFilter(&OnUnhandled);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    if (HANDLE t = CreateThread(nullptr, 0, &Watch, nullptr, 0, nullptr)) CloseHandle(t);
  }
} install;

}  // namespace
