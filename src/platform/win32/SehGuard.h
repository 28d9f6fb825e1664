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

// "access violation (0xC0000005) at 0x..." for an exception code and address.
std::string DescribeFault(DWORD code, const void* address);

}  // namespace win32
