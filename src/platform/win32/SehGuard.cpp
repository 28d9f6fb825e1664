#include "platform/win32/SehGuard.h"

#include <malloc.h>

#include <cstdio>
#include <exception>

#include "base/CrashLog.h"

namespace win32 {

namespace {

struct GuardFrame {
  void* jump[5] = {};  // the __builtin_setjmp buffer
  GuardFrame* prev = nullptr;
  DWORD code = 0;
  void* address = nullptr;
};

thread_local GuardFrame* t_top = nullptr;
thread_local PVOID t_handler = nullptr;
thread_local DWORD t_lastFault = 0;

HMODULE ThisModule() {
  static HMODULE module = [] {
    HMODULE h = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &h);
    return h;
  }();
  return module;
}

bool IsFatal(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
      return true;
    default:
      return false;
  }
}

bool InThisModule(const void* address) {
  HMODULE h = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &h))
    return false;
  return h == ThisModule();
}

// Where a caught fault resumes: the exception dispatcher has finished (the handler asked it to
// continue here), so jumping back to the guard leaves no dispatcher state behind.
[[noreturn]] __attribute__((noinline)) void LandInGuard() { __builtin_longjmp(t_top->jump, 1); }

LONG CALLBACK GuardHandler(EXCEPTION_POINTERS* info) {
  GuardFrame* frame = t_top;
  if (!frame) return EXCEPTION_CONTINUE_SEARCH;
  const EXCEPTION_RECORD* rec = info->ExceptionRecord;
  if (!IsFatal(rec->ExceptionCode) || !InThisModule(rec->ExceptionAddress)) return EXCEPTION_CONTINUE_SEARCH;
  frame->code = rec->ExceptionCode;
  frame->address = rec->ExceptionAddress;
  CONTEXT* ctx = info->ContextRecord;
  // Continue in LandInGuard on the faulting thread's stack, a little below the fault, aligned as
  // at a function's entry (16-byte boundary minus the return address).
  DWORD64 sp = (ctx->Rsp - 256) & ~static_cast<DWORD64>(15);
  ctx->Rsp = sp - 8;
  ctx->Rip = reinterpret_cast<DWORD64>(&LandInGuard);
  return EXCEPTION_CONTINUE_EXECUTION;
}

const char* FaultName(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW: return "integer overflow";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "array bounds exceeded";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "datatype misalignment";
    case EXCEPTION_IN_PAGE_ERROR: return "in-page error";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    default: return "floating-point fault";
  }
}

void LeaveFrame(GuardFrame* frame) {
  t_top = frame->prev;
  if (!t_top && t_handler) {
    RemoveVectoredExceptionHandler(t_handler);
    t_handler = nullptr;
  }
}

}  // namespace

std::string DescribeFault(DWORD code, const void* address) {
  char buf[96];
  std::snprintf(buf, sizeof buf, " (0x%08lX) at 0x%p", static_cast<unsigned long>(code), address);
  return FaultName(code) + std::string(buf);
}

DWORD LastGuardedFault() { return t_lastFault; }

bool RunGuarded(const std::function<void()>& fn, const std::string& what) noexcept {
  GuardFrame frame;
  frame.prev = t_top;
  if (__builtin_setjmp(frame.jump) != 0) {
    // Back from a fault: every register-held local is gone, the frame is read through t_top.
    GuardFrame* caught = t_top;
    DWORD code = caught->code;
    void* address = caught->address;
    LeaveFrame(caught);
    t_lastFault = code;
    if (code == EXCEPTION_STACK_OVERFLOW) _resetstkoflw();
    try {
      base::LogCrash("Crash " + what + ": " + DescribeFault(code, address));
    } catch (...) {
    }
    return false;
  }
  // The handler is registered while the outermost guard of the thread runs, so nothing of this
  // module is left in the process's handler list when no guard is active (or the module unloads).
  ThisModule();  // resolved here, never first inside the handler
  t_lastFault = 0;
  if (!t_handler) t_handler = AddVectoredExceptionHandler(1, GuardHandler);
  t_top = &frame;
  bool ok = true;
  try {
    fn();
  } catch (const std::exception& e) {
    ok = false;
    try {
      base::LogCrash("Crash " + what + ": " + e.what());
    } catch (...) {
    }
  } catch (...) {
    ok = false;
    try {
      base::LogCrash("Crash " + what + ": unknown failure");
    } catch (...) {
    }
  }
  LeaveFrame(&frame);
  return ok;
}

bool ExportGate::Run(const std::function<void()>& fn, const std::string& what) {
  const DWORD self = GetCurrentThreadId();
  if (thread_ == 0) thread_ = self;
  if (thread_ != self) {
    base::LogCrash("Refused " + what + ": called from another thread than the first call's");
    return false;
  }
  if (faulted_) {
    base::LogCrash("Refused " + what + ": an earlier fault left the library in an unknown state");
    return false;
  }
  bool ok = RunGuarded(fn, what);
  if (!ok && LastGuardedFault() != 0) faulted_ = true;
  return ok;
}

}  // namespace win32
