/*
 * Hands messages to a replaceable process-wide sink, dropping its exceptions.
 */
#include "base/CrashLog.h"

#include <atomic>

namespace base {

const char* const CrashLogPath = "c:\\Ralo\\log.txt";

namespace {
std::atomic<CrashLogSink> sink{nullptr};
}

void SetCrashLogSink(CrashLogSink s) noexcept { sink.store(s); }

void LogCrash(const std::string& message) noexcept {
  try {
    // One load, so test and call use the same pointer.
    if (CrashLogSink s = sink.load()) s(message);
  } catch (...) {
  }
}

}  // namespace base
