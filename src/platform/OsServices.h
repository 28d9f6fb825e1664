// What the core asks of the operating system: files, INI access, the crash log's lines, version
// resources, locale, clock, clipboard and the save-file dialog. Paths are the system's own
// ("c:\Ralo\ini\LangAI.ini"). Nothing here knows the component model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// An open INI file with the Windows profile functions' rules: sections and keys are found
// case-insensitively, the first match wins, values are trimmed, a missing file reads as empty.
class IniFile {
 public:
  virtual ~IniFile() = default;
  virtual std::string ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) = 0;
  // Returns false when the file could not be written; nothing half-written is left.
  virtual bool WriteString(const std::string& section, const std::string& key,
                           const std::string& value) = 0;
  virtual std::vector<std::string> ReadSections() = 0;
  virtual std::vector<std::string> ReadSectionKeys(const std::string& section) = 0;
  virtual bool EraseSection(const std::string& section) = 0;
};

struct FileVersion {
  int Major = -1, Minor = -1, Release = -1, Build = -1;
};

class OsServices {
 public:
  virtual ~OsServices() = default;

  // --- paths and files; paths are the system's own ("c:\Ralo\ini\LangAI.ini")
  virtual bool FileExists(const std::string& path) = 0;
  virtual bool DirectoryExists(const std::string& path) = 0;
  virtual bool CreateDirectory(const std::string& path) = 0;
  virtual std::unique_ptr<IniFile> OpenIni(const std::string& path) = 0;
  // Appends one line (already terminated) to a text log in the platform's log encoding.
  virtual bool AppendLogLine(const std::string& path, const std::string& line) = 0;
  // Writes a whole text file in the platform's ANSI encoding (UTF-8 where there is none).
  virtual bool WriteTextFile(const std::string& path, const std::string& utf8Text) = 0;
  // Reads a version resource; false when the file has none (numbers left at -1).
  // On success a failed root-block query reads as 0.0.0.0.
  virtual bool ReadFileVersion(const std::string& path, FileVersion& out) = 0;

  // --- locale and clock
  virtual char DecimalSeparator() = 0;
  virtual std::string ShortDateText() = 0;  // the current date in the locale's short form
  virtual std::string LongTimeText() = 0;   // the current time in the locale's long form
  virtual int64_t NowMs() = 0;              // a monotonic clock for timers

  // --- clipboard and common dialogs
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual std::string GetClipboardText() = 0;
  // Returns the chosen file name, or an empty string when the dialog was cancelled.
  virtual std::string SaveFileDialog(const std::string& defaultExt, const std::string& filter) = 0;
};

// The OS services of the platform the core runs on (platform/Platform.h sets it).
OsServices& Os();
bool HasCurrent();

}  // namespace platform
