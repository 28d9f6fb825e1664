// The crash log "c:\Ralo\log.txt": one line per caught failure, never a failure of its own.
#pragma once

#include <string>

namespace ui {

extern const char* const CrashLogPath;

// Appends: date (locale short form), three spaces, time (locale long form), two spaces,
// the message, CRLF. Any failure while logging is swallowed.
void LogCrash(const std::string& message) noexcept;

}  // namespace ui
