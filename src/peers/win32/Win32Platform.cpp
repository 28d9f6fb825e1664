/*
 * Supplies what the model needs from Windows: fonts, brushes, window classes, files, clipboard,
 * dialogs, menus, focus order and the event loop. Timers and posted calls reach the core through a
 * hidden service window: RequestWake posts a message or sets a timer, Pump dispatches it and
 * ServiceProc runs the due work. Modal forms are kept as a stack of records, each holding the
 * windows it disabled, so ModalStarted and ModalEnded must come in pairs, with ActivatePending
 * after the form is hidden. Fonts, brushes and class names are cached in the platform object and
 * shared by its callers.
 */
#include "peers/win32/Win32Platform.h"

#include "platform/win32/WinApi.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "peers/win32/Peers.h"
#include "platform/win32/FileWrite.h"
#include "platform/win32/ProfileIni.h"
#include "platform/win32/WinText.h"
#include "base/CrashLog.h"
#include "ui/vcl/EventLoop.h"
#include "ui/vcl/Form.h"

namespace win32 {

namespace {

// The message and the timer both go to the service window, one for work due now and one for work
// due later.
constexpr UINT kWakeMessage = WM_APP + 1;
constexpr UINT_PTR kWakeTimer = 1;

// Runs the core's due work from the service window; nothing may escape into the message loop.
void RunCoreDue() noexcept {
  try {
    vcl::RunShowingNothingOnFailure([] { vcl::EventLoop::Instance().RunDue(); });
  } catch (const std::exception& e) {
    base::LogCrash(std::string("Crash in a timer or posted call: ") + e.what());
  } catch (...) {
    base::LogCrash("Crash in a timer or posted call: unknown failure");
  }
}

}  // namespace

COLORREF ToColorRef(vcl::TColor color) {
  // A top byte of FF marks a system colour whose index is the low byte: 0xFF00000F asks for system
  // colour 15. Other values keep their lower three bytes. Brush must sort colours in the same way,
  // or text and background would disagree.
  if ((color & 0xFF000000u) == 0xFF000000u) return GetSysColor(static_cast<int>(color & 0xFF));
  if (color == vcl::clNone) return GetSysColor(COLOR_BTNFACE);
  return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

// ---------------------------------------------------------------- set-up

Win32Platform::Win32Platform(HINSTANCE module) : module_(module) {}

Win32Platform::~Win32Platform() {
  // The platform stops being the current one first, then its windows go and the classes last,
  // since a class cannot be unregistered while a window of it exists.
  if (platform::HasCurrent() && &platform::Current() == this) platform::SetCurrent(nullptr);
  WinPeer::DestroyRemainingWindows();
  // The service window belongs to the thread that made it; another thread cannot destroy it.
  if (service_ && GetWindowThreadProcessId(service_.Get(), nullptr) != GetCurrentThreadId()) service_.Release();
  service_.Reset();
  if (!serviceClass_.empty()) UnregisterClassW(serviceClass_.c_str(), module_);
  for (auto& [name, cls] : classes_) UnregisterClassW(cls.c_str(), module_);
}

void Win32Platform::EnsureInitialised() {
  if (initialised_) return;
  // Set before the work starts, so the set-up is tried once even if a step fails.
  initialised_ = true;
  // The module's own manifest selects version 6 of the common controls for the windows made
  // while its context is active, whatever the host's manifest says.
  if (FindResourceW(module_, MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(24))) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module_, path, MAX_PATH);
    ACTCTXW ctx{};
    ctx.cbSize = sizeof ctx;
    ctx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    ctx.lpSource = path;
    ctx.hModule = module_;
    ctx.lpResourceName = MAKEINTRESOURCEW(2);
    actCtx_.Reset(CreateActCtxW(&ctx));
  }
  ActivationScope scope(*this);
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES |
              ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES;
  InitCommonControlsEx(&icc);
}

ActivationScope::ActivationScope(Win32Platform& p) {
  HANDLE ctx = p.ActivationContext();
  // Without a manifest context the scope does nothing. active_ makes sure that only a successful
  // activation is undone, with the cookie it returned.
  if (ctx != INVALID_HANDLE_VALUE) active_ = ActivateActCtx(ctx, &cookie_) != FALSE;
}

ActivationScope::~ActivationScope() {
  if (active_) DeactivateActCtx(0, cookie_);
}

HFONT Win32Platform::Font(const std::string& name, int height, bool bold) {
  // Name, height and weight together identify a font. Every caller with the same three gets the
  // same handle, which stays the cache's property and must not be deleted by them.
  auto key = std::make_tuple(name, height, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.Get();
  HFONT f = CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        Wide(name).c_str());
  return fonts_.emplace(key, FontHandle(f)).first->second.Get();
}

HBRUSH Win32Platform::Brush(vcl::TColor color) {
  // System brushes belong to the system and are never put in the cache, which owns the brushes it
  // holds.
  if ((color & 0xFF000000u) == 0xFF000000u) return GetSysColorBrush(static_cast<int>(color & 0xFF));
  if (color == vcl::clNone) return GetSysColorBrush(COLOR_BTNFACE);
  auto it = brushes_.find(color);
  if (it != brushes_.end()) return it->second.Get();
  return brushes_.emplace(color, BrushHandle(CreateSolidBrush(ToColorRef(color)))).first->second.Get();
}

const wchar_t* Win32Platform::OwnWindowClass(const std::string& name) {
  auto it = classes_.find(name);
  // The returned pointer refers to the text kept in the map, so it remains usable after this call.
  if (it != classes_.end()) return it->second.c_str();
  std::wstring cls = Wide(name);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &WinPeer::RouteProc;
  wc.hInstance = module_;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Windows expects a system colour used as a class brush to be given as its index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = cls.c_str();
  // A class left registered by an earlier platform of this module is reused.
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  return classes_.emplace(name, std::move(cls)).first->second.c_str();
}

HWND Win32Platform::ServiceWindow() {
  if (service_ && IsWindow(service_.Get())) return service_.Get();
  // The old window no longer exists, so its handle is given up without trying to destroy it.
  service_.Release();
  if (serviceClass_.empty()) {
    serviceClass_ = L"RaloServiceWindow";
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32Platform::ServiceProc;
    wc.hInstance = module_;
    wc.lpszClassName = serviceClass_.c_str();
    RegisterClassExW(&wc);
  }
  // A child of HWND_MESSAGE is never visible and receives no broadcasts; it only serves messages
  // sent or posted to it.
  service_.Reset(CreateWindowExW(0, serviceClass_.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module_, this));
  // Messages that arrive during creation find no pointer yet, and ServiceProc gives them the
  // default handling.
  if (service_) SetWindowLongPtrW(service_.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return service_.Get();
}

LRESULT CALLBACK Win32Platform::ServiceProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && msg == kWakeMessage) {
    // Cleared before the work runs, so a wake requested by that work posts a new message instead
    // of being taken for the one just handled.
    self->wakePosted_ = false;
    RunCoreDue();
    return 0;
  }
  if (self && msg == WM_TIMER && wp == kWakeTimer) {
    // Windows timers repeat, so this one is stopped at its first tick. wakeDue_ is reset before
    // the work, which may ask for the next timer.
    KillTimer(hwnd, kWakeTimer);
    self->wakeDue_ = -1;
    RunCoreDue();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// ---------------------------------------------------------------- files and INI

bool Win32Platform::FileExists(const std::string& path) {
  DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32Platform::DirectoryExists(const std::string& path) {
  DWORD a = GetFileAttributesW(Wide(path).c_str());
  // The failure value has all its bits set, the directory bit included, so without the first test
  // a missing path would count as a directory.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32Platform::CreateDirectory(const std::string& path) {
  // The result is also false when the directory already exists.
  return ::CreateDirectoryW(Wide(path).c_str(), nullptr) != FALSE;
}

std::unique_ptr<platform::IniFile> Win32Platform::OpenIni(const std::string& path) {
  return std::make_unique<ProfileIni>(path);
}

bool Win32Platform::AppendLogLine(const std::string& path, const std::string& line) {
  // With append access alone each write lands at the end of the file, wherever another writer has
  // moved it. The file is made if it is missing, and others may read and write it meanwhile.
  FileHandle f(CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return false;
  std::string bytes = Ansi(line);
  DWORD written = 0;
  // A partial write counts as a failure too. The line is written as given, with no line end added.
  return WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

bool Win32Platform::WriteTextFile(const std::string& path, const std::string& utf8Text) {
  return WriteWholeFile(Wide(path), Ansi(utf8Text));
}

bool Win32Platform::ReadFileVersion(const std::string& path, platform::FileVersion& out) {
  // Cleared first, so a caller that ignores a false result reads zeros.
  out = {};
  std::wstring file = Wide(path);
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
  if (size == 0) return false;
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return false;
  // The query answers with a pointer into the block; it starts at zeroed scratch space so that a
  // failed query reads as 0.0.0.0.
  alignas(8) BYTE scratch[52] = {};
  static_assert(sizeof(VS_FIXEDFILEINFO) == sizeof scratch);
  void* result = scratch;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", &result, &length) || !result || length < sizeof(VS_FIXEDFILEINFO))
    result = scratch;
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(result);
  // Each 32-bit half holds two numbers of 16 bits: 0x00020005 reads as major 2, minor 5.
  out.Major = HIWORD(info->dwFileVersionMS);
  out.Minor = LOWORD(info->dwFileVersionMS);
  out.Release = HIWORD(info->dwFileVersionLS);
  out.Build = LOWORD(info->dwFileVersionLS);
  return true;
}

// ---------------------------------------------------------------- locale and clock

char Win32Platform::DecimalSeparator() {
  wchar_t buf[8] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8) <= 0) return '.';
  // Only a plain ASCII separator fits the char result; anything else falls back to a point.
  return (buf[0] > 0 && buf[0] < 0x80) ? static_cast<char>(buf[0]) : '.';
}

std::string Win32Platform::ShortDateText() {
  wchar_t buf[128] = {};
  int n = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buf, 128);
  // The count includes the closing NUL, which must not become part of the text.
  return n > 0 ? Utf8(buf, static_cast<size_t>(n - 1)) : std::string();
}

std::string Win32Platform::LongTimeText() {
  wchar_t buf[128] = {};
  int n = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, buf, 128);
  return n > 0 ? Utf8(buf, static_cast<size_t>(n - 1)) : std::string();
}

// Milliseconds since the system started, not the time of day: changing the clock does not disturb
// the due times worked out from it.
int64_t Win32Platform::NowMs() { return static_cast<int64_t>(GetTickCount64()); }

// ---------------------------------------------------------------- clipboard and dialogs

void Win32Platform::SetClipboardText(const std::string& text) {
  std::wstring w = Wide(text);
  // The clipboard needs a real owner window: after EmptyClipboard with no owner, setting data
  // fails.
  ClipboardScope clipboard(ServiceWindow());
  if (!clipboard) {
    base::LogCrash("The clipboard could not be opened");
    return;
  }
  EmptyClipboard();
  // The clipboard takes movable memory only, and the size includes the closing NUL.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
  if (!mem) return;
  bool filled = false;
  {
    GlobalLockScope lock(mem);
    if (lock.Data()) {
      memcpy(lock.Data(), w.c_str(), (w.size() + 1) * sizeof(wchar_t));
      filled = true;
    }
  }
  // The clipboard owns the memory once it has taken it.
  if (!filled || !SetClipboardData(CF_UNICODETEXT, mem)) {
    GlobalFree(mem);
    base::LogCrash("The clipboard did not take the text");
  }
}

std::string Win32Platform::GetClipboardText() {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return {};
  ClipboardScope clipboard(ServiceWindow());
  if (!clipboard) return {};
  std::string out;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    GlobalLockScope lock(data);
    if (auto* p = static_cast<const wchar_t*>(lock.Data())) {
      // Another program may have left out the closing NUL, so the search for it stops at the end
      // of the block.
      size_t max = GlobalSize(data) / sizeof(wchar_t);
      size_t n = 0;
      while (n < max && p[n]) ++n;
      out = Utf8(p, n);
    }
  }
  return out;
}

HWND Win32Platform::OwnerForDialogs() {
  HWND active = GetActiveWindow();
  // An active window of the platform comes first, then the first visible form, and last whatever
  // is active, which may be a host window or null.
  if (active && WinPeer::FromHwnd(active)) return active;
  for (vcl::Form* f : vcl::AllForms())
    if (auto* p = WinPeer::Of(f); p && p->Hwnd() && IsWindowVisible(p->Hwnd())) return p->Hwnd();
  return active;
}

std::string Win32Platform::SaveFileDialog(const std::string& defaultExt, const std::string& filter) {
  EnsureInitialised();
  ActivationScope scope(*this);
  // "CSV (*.csv)|*.csv": the pairs the dialog wants, NUL-separated and NUL-terminated twice.
  std::wstring f = Wide(filter);
  std::replace(f.begin(), f.end(), L'|', L'\0');
  f.push_back(L'\0');
  f.push_back(L'\0');
  std::wstring ext = Wide(defaultExt);
  // The dialog wants the extension without its dot: ".csv" becomes "csv".
  if (!ext.empty() && ext[0] == L'.') ext.erase(0, 1);
  // All zeros, so the dialog opens with no file name suggested. The size leaves room for 1040
  // characters.
  std::wstring file(4 * MAX_PATH, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = OwnerForDialogs();
  ofn.lpstrFilter = f.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
  // OFN_NOCHANGEDIR keeps the process's current directory as it was, so relative paths used
  // elsewhere still work.
  ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // Cancelling and failing both give an empty path.
  if (!GetSaveFileNameW(&ofn)) return {};
  return Utf8(file.c_str(), wcslen(file.c_str()));
}

// ---------------------------------------------------------------- windows

std::unique_ptr<platform::Peer> Win32Platform::CreatePeer(vcl::Component& component) {
  return CreateWinPeer(*this, component);
}

platform::TextExtent Win32Platform::MeasureText(const std::string& fontName, int fontHeight, const std::string& text,
                                                int maxWidth, bool wordWrap) {
  MemoryDcHandle dc(CreateCompatibleDC(nullptr));
  if (!dc) return {};
  SelectScope font(dc.Get(), Font(fontName, fontHeight, false));
  // An empty caption measures as one blank, as a label's one line.
  std::wstring w = text.empty() ? std::wstring(L" ") : Wide(text);
  // With wrapping and a limit of 200 the rectangle starts 200 wide and the measuring extends its
  // height. Otherwise it starts empty and grows to the right.
  RECT r{0, 0, wordWrap && maxWidth > 0 ? maxWidth : 0, 0};
  UINT flags = DT_CALCRECT | DT_EXPANDTABS | DT_LEFT | (wordWrap && maxWidth > 0 ? DT_WORDBREAK : 0);
  DrawTextW(dc.Get(), w.c_str(), static_cast<int>(w.size()), &r, flags);
  platform::TextExtent ext;
  ext.Width = text.empty() ? 0 : static_cast<int>(r.right - r.left);
  ext.Height = static_cast<int>(r.bottom - r.top);
  return ext;
}

void Win32Platform::ScreenWorkArea(int& left, int& top, int& right, int& bottom) {
  // The whole main screen is the fallback if the work area cannot be read.
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  left = r.left;
  top = r.top;
  right = r.right;
  bottom = r.bottom;
}

void Win32Platform::CursorPos(int& x, int& y) {
  POINT p{0, 0};
  GetCursorPos(&p);
  x = p.x;
  y = p.y;
}

namespace {

void AddMenuItems(HMENU menu, const vcl::MenuItem& parent, std::vector<vcl::MenuItem*>& ids) {
  for (int i = 0; i < parent.Count(); ++i) {
    vcl::MenuItem* item = parent.Items(i);
    if (item->Caption == "-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING | (item->Enabled ? 0 : MF_GRAYED) | (item->Checked ? MF_CHECKED : 0);
    std::wstring text = Wide(item->Caption);
    if (item->Count() > 0) {
      HMENU sub = CreatePopupMenu();
      AddMenuItems(sub, *item, ids);
      // For a submenu the identifier parameter carries its handle. Once attached it belongs to the
      // parent menu and is destroyed with it.
      AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str());
    } else {
      ids.push_back(item);
      // The item was added to the list just above, so its identifier is its position plus one: the
      // first leaf gets 1. That leaves 0 free to mean that nothing was picked.
      AppendMenuW(menu, flags, ids.size(), text.c_str());
    }
  }
}

void CollectItems(const vcl::MenuItem& parent, std::vector<vcl::MenuItem*>& out) {
  for (int i = 0; i < parent.Count(); ++i) {
    out.push_back(parent.Items(i));
    CollectItems(*parent.Items(i), out);
  }
}

}  // namespace

void Win32Platform::PopupMenu(vcl::Component& menuComponent, int x, int y) {
  auto* menu = dynamic_cast<vcl::Menu*>(&menuComponent);
  if (!menu) return;
  EnsureInitialised();
  std::vector<vcl::MenuItem*> ids;
  MenuHandle popup(CreatePopupMenu());
  if (!popup) return;
  AddMenuItems(popup.Get(), menu->Items(), ids);
  HWND owner = OwnerForDialogs();
  if (!owner) owner = ServiceWindow();
  // The owner must be in front, and the empty message posted afterwards completes the switch.
  // Without the two, a click outside may not close the menu.
  SetForegroundWindow(owner);
  // The chosen identifier comes back as the result, with no WM_COMMAND sent to the owner.
  UINT picked = static_cast<UINT>(TrackPopupMenu(popup.Get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y,
                                                 0, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  popup.Reset();
  if (picked == 0 || picked > ids.size()) return;
  // The menu ran a message loop: the item is clicked only if the model still has it.
  vcl::MenuItem* item = ids[picked - 1];
  // The old pointer is only compared with the items that exist now and is not followed until it
  // has been found among them.
  std::vector<vcl::MenuItem*> alive;
  CollectItems(menu->Items(), alive);
  if (std::find(alive.begin(), alive.end(), item) != alive.end()) item->Click();
}

void Win32Platform::FocusNext(vcl::Form& form, bool backwards) {
  // Tab stops in tab order: siblings by TabOrder (unset ones after, in creation order), depth first.
  std::vector<vcl::Control*> stops;
  std::function<void(vcl::Control&)> walk = [&](vcl::Control& parent) {
    std::vector<vcl::Control*> kids;
    for (int i = 0; i < parent.ChildCount(); ++i) kids.push_back(parent.Child(i));
    std::stable_sort(kids.begin(), kids.end(), [](vcl::Control* a, vcl::Control* b) {
      // An unset order counts as 2 to the power of 30 and sorts last: orders 2, -1, 0 become 0, 2,
      // -1. The stable sort keeps equal ones in child order.
      int ka = a->TabOrder < 0 ? 1 << 30 : a->TabOrder, kb = b->TabOrder < 0 ? 1 << 30 : b->TabOrder;
      return ka < kb;
    });
    for (vcl::Control* c : kids) {
      // A hidden or disabled control drops out together with everything inside it.
      if (!c->Visible() || !c->Enabled()) continue;
      if (c->TabStop && c->IsWindowed() && WinPeer::Of(c)) stops.push_back(c);
      walk(*c);
    }
  };
  walk(form);
  if (stops.empty()) return;
  auto it = std::find(stops.begin(), stops.end(), form.ActiveControl());
  size_t n = stops.size(), at;
  // An active control that is not a stop starts the walk at one end. Otherwise the step wraps
  // round: with three stops, going back from index 0 gives (0 + 2) % 3 = 2.
  if (it == stops.end())
    at = backwards ? n - 1 : 0;
  else
    at = (static_cast<size_t>(it - stops.begin()) + (backwards ? n - 1 : 1)) % n;
  stops[at]->SetFocus();
}

// ---------------------------------------------------------------- the event loop

bool Win32Platform::Pump(int timeoutMs) {
  // Zero only polls and a negative value waits without limit. MWMO_INPUTAVAILABLE also ends the
  // wait for input that was already in the queue.
  if (timeoutMs != 0)
    MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  MSG msg;
  // A bounded batch: a window that keeps asking to be painted cannot hold the loop here.
  for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      // The host wants to end: the modal windows close, the quit is posted again for the host's
      // own loop once the outermost one has.
      quitSeen_ = true;
      quitCode_ = msg.wParam;
      for (auto& m : modal_) m.form->Close();
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

void Win32Platform::RequestWake(int delayMs) {
  HWND w = ServiceWindow();
  if (!w) return;
  if (delayMs <= 0) {
    // At most one wake message is under way at a time. If posting fails the flag stays false, so
    // the next request tries again.
    if (!wakePosted_) wakePosted_ = PostMessageW(w, kWakeMessage, 0, 0) != FALSE;
    return;
  }
  int64_t due = NowMs() + delayMs;
  // One timer serves every request: it is moved only when the new request is due earlier.
  if (wakeDue_ >= 0 && wakeDue_ <= due) return;
  wakeDue_ = due;
  SetTimer(w, kWakeTimer, static_cast<UINT>(std::max<int>(delayMs, USER_TIMER_MINIMUM)), nullptr);
}

namespace {
struct EnumState {
  HWND keep;
  std::vector<HWND>* disabled;
};
BOOL CALLBACK DisableOthers(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<EnumState*>(lp);
  // Only windows disabled here are recorded, so those that were already disabled stay so when the
  // modal form ends.
  if (hwnd != s->keep && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
    EnableWindow(hwnd, FALSE);
    s->disabled->push_back(hwnd);
  }
  return TRUE;
}
}  // namespace

void Win32Platform::ModalStarted(vcl::Form& form) {
  // The active window is read before anything is disabled, because disabling can change the
  // activation.
  ModalRecord rec{&form, {}, GetActiveWindow()};
  HWND self = WinPeer::Of(&form) ? WinPeer::Of(&form)->Hwnd() : nullptr;
  // The host's windows on this thread cannot be used while the modal window runs.
  EnumState s{self, &rec.disabled};
  EnumThreadWindows(GetCurrentThreadId(), &DisableOthers, reinterpret_cast<LPARAM>(&s));
  if (self) {
    // The form may have been disabled itself, for instance when an outer modal form started.
    EnableWindow(self, TRUE);
    if (GetActiveWindow() != self) SetActiveWindow(self);
  }
  modal_.push_back(std::move(rec));
}

void Win32Platform::ModalEnded(vcl::Form& form) {
  // The search runs from the newest record back, so the innermost run of this form is the one that
  // ends.
  auto it = std::find_if(modal_.rbegin(), modal_.rend(), [&](const ModalRecord& r) { return r.form == &form; });
  if (it == modal_.rend()) return;
  ModalRecord rec = std::move(*it);
  // Stepping on by one before base() gives the forward iterator to the same element, which erase
  // needs.
  modal_.erase(std::next(it).base());
  // With form B opened over form A, ending B enables A again; the host's windows wait for A's
  // record.
  for (HWND h : rec.disabled)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  // The window that was active before the modal one gets the activation back once the modal
  // form is hidden (windows the model disabled are enabled again only after this call).
  pendingActivation_ = rec.previousActive;
  // Only the outermost end posts the quit again, as inner loops would otherwise take it before the
  // host's loop could.
  if (modal_.empty() && quitSeen_) {
    quitSeen_ = false;
    PostQuitMessage(static_cast<int>(quitCode_));
  }
}

void Win32Platform::ActivatePending() {
  // Taken and cleared in one step, so each modal end gives the activation back once at most. A
  // window that has since been destroyed, hidden or disabled is passed over.
  HWND h = std::exchange(pendingActivation_, nullptr);
  if (h && IsWindow(h) && IsWindowVisible(h) && IsWindowEnabled(h) && GetActiveWindow() != h) SetActiveWindow(h);
}

void Win32Platform::RecoverAfterFault() {
  // The modal loops were cut short and no ModalEnded will follow, so every record's windows are
  // enabled here before the records are dropped.
  for (auto& rec : modal_)
    for (HWND h : rec.disabled)
      if (IsWindow(h)) EnableWindow(h, TRUE);
  modal_.clear();
  WinPeer::HideAllForms();
}

}  // namespace win32
