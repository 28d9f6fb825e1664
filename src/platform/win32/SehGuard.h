// A guard around one call of the export: C++ exceptions and fatal structured exceptions (access
// violations, illegal instructions, division by zero...) raised in this module's own code while
// the guard runs are caught and written to the crash log; the host goes on running.
#pragma once

#include "platform/win32/WinApi.h"

#include <functional>
#include <string>

namespace win32 {

// Runs fn. Returns true when it finished normally; false when a failure was caught, after writing
// "Crash <what>: <description>" to the crash log. Guards nest; each thread has its own.
//
// A structured exception is caught only when it is raised by code of the module that holds this
// guard: faults inside system or host code are left to their own handlers. Objects between the
// guard and the fault are abandoned, not destroyed, as after a longjmp.
bool RunGuarded(const std::function<void()>& fn, const std::string& what) noexcept;

// The exception code of the last structured exception a guard caught on this thread (0: none).
DWORD LastGuardedFault();

// The export's gate. After a structured exception has been caught the library's state cannot be
// trusted (a modal loop cut short, flags and counters left set, objects abandoned mid-change), so
// every later call is refused with one line in the crash log instead of running on it. A C++
// exception unwinds properly and refuses nothing. Calls from a thread other than the first
// caller's are refused too: the editor's objects and the windows belong to that thread.
class ExportGate {
 public:
  // Runs fn guarded unless refused. Returns true when fn ran to its end.
  bool Run(const std::function<void()>& fn, const std::string& what);
  bool Faulted() const { return faulted_; }

 private:
  bool faulted_ = false;
  DWORD thread_ = 0;
};

// "access violation (0xC0000005) at 0x..." for an exception code and address.
std::string DescribeFault(DWORD code, const void* address);

}  // namespace win32
