/*
 * Appends a line stamped with date and time through the current platform; without one the message
 * is dropped, and exceptions end here.
 */
#include "ui/CrashLog.h"

#include "platform/Platform.h"

namespace ui {

const char* const CrashLogPath = "c:\\Ralo\\log.txt";

void LogCrash(const std::string& message) noexcept {
  try {
    if (!platform::HasCurrent()) return;
    auto& p = platform::Current();
    p.AppendLogLine(CrashLogPath, p.ShortDateText() + "   " + p.LongTimeText() + "  " + message + "\r\n");
  } catch (...) {
  }
}

}  // namespace ui
