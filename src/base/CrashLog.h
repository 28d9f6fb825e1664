// The crash log "c:\Ralo\log.txt": one line per caught failure, never a failure of its own.
// Every layer logs here; the layer that knows the files and the clock installs the sink.
#pragma once

#include <string>

namespace base {

extern const char* const CrashLogPath;

// Receives each message; it writes date (locale short form), three spaces, time (locale long
// form), two spaces, the message, CRLF.
using CrashLogSink = void (*)(const std::string& message);
void SetCrashLogSink(CrashLogSink sink) noexcept;

// Hands the message to the sink. Without a sink, and on any failure while logging, nothing.
void LogCrash(const std::string& message) noexcept;

}  // namespace base
