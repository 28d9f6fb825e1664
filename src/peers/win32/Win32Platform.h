// The Win32 platform: profile files, the file system, locale, clipboard, the save dialog, fonts,
// window peers (one real window per control) and the glue between the core's event loop and the
// thread's message queue.
#pragma once

#include "platform/win32/WinApi.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Platform.h"
#include "platform/win32/Handles.h"
#include "ui/vcl/Graphics.h"

namespace win32 {

class Win32Platform : public platform::Platform {
 public:
  // module owns the window classes and holds the common-controls manifest as resource 2.
  explicit Win32Platform(HINSTANCE module);
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  HINSTANCE Module() const { return module_; }
  // Creates the activation context and initialises the common controls, once, before the first
  // window (never from the loader's DllMain).
  void EnsureInitialised();
  HANDLE ActivationContext() const { return actCtx_.Get(); }

  // Shared GDI objects, alive as long as the platform.
  HFONT Font(const std::string& name, int height, bool bold);
  HFONT Font(const vcl::Font& f) { return Font(f.Name, f.Height, f.Bold); }
  HBRUSH Brush(vcl::TColor color);
  // The window class of a model class name, registered on first use; its windows are routed to
  // their peers.
  const wchar_t* OwnWindowClass(const std::string& name);
  // A hidden message-only window of this thread: it wakes the core loop and parents controls
  // that have no parent window.
  HWND ServiceWindow();

  // Moves the focus to the next (or previous) tab stop of a form.
  void FocusNext(vcl::Form& form, bool backwards);
  // Puts back what a modal loop cut short by a caught fault left behind: re-enables the windows
  // it disabled and hides the forms that stayed on screen.
  void RecoverAfterFault();
  // After a modal form is hidden, the window that was active before it gets the activation back.
  void ActivatePending();

  // For tests. WindowsMade counts the windows of controls asked for; while FailWindowAt is n > 0,
  // the n-th (from 1) is asked with a class nobody registered, so that the system refuses it.
  int FailWindowAt = 0;
  int WindowsMade = 0;
  // For tests: called in every paint of a window the platform paints itself, inside the paint
  // and before the window draws, to count paints or to make one fail.
  std::function<void(const vcl::Control&, HDC)> PaintProbe;

  // --- Platform
  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  bool CreateDirectory(const std::string& path) override;
  std::unique_ptr<platform::IniFile> OpenIni(const std::string& path) override;
  bool AppendLogLine(const std::string& path, const std::string& line) override;
  bool WriteTextFile(const std::string& path, const std::string& utf8Text) override;
  bool ReadFileVersion(const std::string& path, platform::FileVersion& out) override;
  char DecimalSeparator() override;
  std::string ShortDateText() override;
  std::string LongTimeText() override;
  int64_t NowMs() override;
  void SetClipboardText(const std::string& text) override;
  std::string GetClipboardText() override;
  std::string SaveFileDialog(const std::string& defaultExt, const std::string& filter) override;
  std::unique_ptr<platform::Peer> CreatePeer(vcl::Component& component) override;
  platform::TextExtent MeasureText(const std::string& fontName, int fontHeight, const std::string& text,
                                   int maxWidth, bool wordWrap) override;
  void ScreenWorkArea(int& left, int& top, int& right, int& bottom) override;
  void CursorPos(int& x, int& y) override;
  void PopupMenu(vcl::Component& menu, int x, int y) override;
  bool Pump(int timeoutMs) override;
  void RequestWake(int delayMs) override;
  void ModalStarted(vcl::Form& form) override;
  void ModalEnded(vcl::Form& form) override;

 private:
  struct ModalRecord {
    vcl::Form* form;
    std::vector<HWND> disabled;  // windows of the thread this modal loop disabled
    HWND previousActive;
  };
  static LRESULT CALLBACK ServiceProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND OwnerForDialogs();

  HINSTANCE module_;
  bool initialised_ = false;
  ActCtxHandle actCtx_;
  std::map<std::tuple<std::string, int, bool>, FontHandle> fonts_;
  std::map<vcl::TColor, BrushHandle> brushes_;
  std::map<std::string, std::wstring> classes_;
  WindowHandle service_;
  std::wstring serviceClass_;
  bool wakePosted_ = false;
  int64_t wakeDue_ = -1;  // when the service window's timer fires, -1 when none is set
  std::vector<ModalRecord> modal_;
  HWND pendingActivation_ = nullptr;
  bool quitSeen_ = false;
  WPARAM quitCode_ = 0;
};

// Activates the platform's common-controls context while alive.
class ActivationScope {
 public:
  explicit ActivationScope(Win32Platform& p);
  ~ActivationScope();
  ActivationScope(const ActivationScope&) = delete;
  ActivationScope& operator=(const ActivationScope&) = delete;

 private:
  ULONG_PTR cookie_ = 0;
  bool active_ = false;
};

// A model colour (0x00BBGGRR, system colours marked by the high byte) as a GDI colour.
COLORREF ToColorRef(vcl::TColor color);

}  // namespace win32
