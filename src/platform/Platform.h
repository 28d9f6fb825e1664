// The one seam between the portable core and the operating system. The core never includes an
// OS header: files, INI access, clipboard, save dialog, locale, clock, version resources, the
// event loop and the window peers all come through this interface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {
class Component;
class Control;
class Form;
}  // namespace vcl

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

// What a peer is told when the model changes; it re-reads the named part of its component.
enum class Prop {
  Bounds, Text, Enabled, Visible, Hint, Font, Items, ItemIndex, Checked, Selection, Columns,
  ListItems, Images, ReadOnly, Style, Position, Picture, Pages, Menu, Focus, Repaint
};

// A peer mirrors one component of the model on a platform (an HWND, or a record in memory).
class Peer {
 public:
  virtual ~Peer() = default;
  virtual void Sync(Prop what) = 0;
  // Selection of an edit as the native control holds it (start, length), if it has one.
  virtual bool GetSelection(int& start, int& length) { (void)start; (void)length; return false; }
  // The height of a list's rows as the native control draws them; 0 when it cannot tell.
  virtual int ItemHeight() { return 0; }
  // Whether the native window exists; false when the platform could not make it (it has logged
  // why, once).
  virtual bool HasWindow() const { return true; }
};

struct TextExtent {
  int Width = 0;
  int Height = 0;
};

struct FileVersion {
  int Major = -1, Minor = -1, Release = -1, Build = -1;
};

class Platform {
 public:
  virtual ~Platform() = default;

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

  // --- windows
  virtual std::unique_ptr<Peer> CreatePeer(vcl::Component& component) = 0;
  virtual TextExtent MeasureText(const std::string& fontName, int fontHeight, const std::string& text,
                                 int maxWidth, bool wordWrap) = 0;
  virtual void ScreenWorkArea(int& left, int& top, int& right, int& bottom) = 0;
  // Mouse position in screen coordinates (for pop-up menus).
  virtual void CursorPos(int& x, int& y) = 0;
  // Shows a pop-up menu at screen coordinates and runs the picked item's click.
  virtual void PopupMenu(vcl::Component& menu, int x, int y) = 0;

  // --- the event loop. The core keeps posted calls, timers and modal state; the platform waits
  // for and dispatches its own events. Pump waits at most timeoutMs (-1: until something happens)
  // and returns false when it has nothing more to deliver (the headless platform's script is done).
  virtual bool Pump(int timeoutMs) = 0;
  // Asks the platform to call back into the core loop after delayMs, even from a foreign loop.
  virtual void RequestWake(int delayMs) = 0;
  // Called when a modal loop of this form starts and ends (the headless driver answers there).
  virtual void ModalStarted(vcl::Form& form) { (void)form; }
  virtual void ModalEnded(vcl::Form& form) { (void)form; }
  // A form was shown (modal or not) or hidden: lets a platform record what the user saw.
  virtual void FormShown(vcl::Form& form) { (void)form; }
  virtual void FormHidden(vcl::Form& form) { (void)form; }
  // A message box text is about to be shown.
  virtual void MessageShown(const std::string& text) { (void)text; }
};

// The platform the core runs on. Set once at start-up by the DLL, the CLI or a test.
Platform& Current();
void SetCurrent(Platform* p);
bool HasCurrent();

}  // namespace platform
