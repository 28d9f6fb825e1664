// Owners for the handles the Win32 platform creates: each closes its handle exactly once.
#pragma once

#include "platform/win32/WinApi.h"

#include <utility>

namespace win32 {

// Move-only owner of a handle of type H. Traits names the value that means "no handle", which has
// to be the one the creating call returns on failure, and the call that closes a real one.
template <typename H, typename Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Invalid())) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    // Without this test a self-move would close the handle in Reset and leave the owner empty.
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, Traits::Invalid());
    }
    return *this;
  }

  H Get() const { return h_; }
  explicit operator bool() const { return h_ != Traits::Invalid(); }
  // Closes the old handle before storing the new one, so it must not be given the handle already
  // held. Closing may change the thread's last error; a caller that reports it reads it first.
  void Reset(H h = Traits::Invalid()) {
    if (h_ != Traits::Invalid()) Traits::Close(h_);
    h_ = h;
  }
  // Gives the handle up without closing it (its window was destroyed elsewhere).
  H Release() { return std::exchange(h_, Traits::Invalid()); }

 private:
  H h_ = Traits::Invalid();
};

// DestroyWindow works only on the thread that created the window.
struct WindowTraits {
  static HWND Invalid() { return nullptr; }
  static void Close(HWND h) { DestroyWindow(h); }
};
struct GdiTraits {
  static HGDIOBJ Invalid() { return nullptr; }
  static void Close(HGDIOBJ h) { DeleteObject(h); }
};
// Fonts, bitmaps and brushes must not be selected into a device context when they are deleted, so
// a SelectScope has to end before the owner of its object does.
struct FontTraits {
  static HFONT Invalid() { return nullptr; }
  static void Close(HFONT h) { DeleteObject(h); }
};
struct BitmapTraits {
  static HBITMAP Invalid() { return nullptr; }
  static void Close(HBITMAP h) { DeleteObject(h); }
};
struct BrushTraits {
  static HBRUSH Invalid() { return nullptr; }
  static void Close(HBRUSH h) { DeleteObject(h); }
};
struct ImageListTraits {
  static HIMAGELIST Invalid() { return nullptr; }
  static void Close(HIMAGELIST h) { ImageList_Destroy(h); }
};
struct MenuTraits {
  static HMENU Invalid() { return nullptr; }
  static void Close(HMENU h) { DestroyMenu(h); }
};
struct ActCtxTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { ReleaseActCtx(h); }
};
// Fits CreateFileW, which fails with INVALID_HANDLE_VALUE. Calls that fail with null do not fit,
// as null would count as a real handle here.
struct KernelTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
// For contexts made by CreateCompatibleDC and the like; one from GetDC is given back with
// ReleaseDC instead.
struct DcTraits {
  static HDC Invalid() { return nullptr; }
  static void Close(HDC h) { DeleteDC(h); }
};

using WindowHandle = UniqueHandle<HWND, WindowTraits>;
using FontHandle = UniqueHandle<HFONT, FontTraits>;
using BitmapHandle = UniqueHandle<HBITMAP, BitmapTraits>;
using BrushHandle = UniqueHandle<HBRUSH, BrushTraits>;
using ImageListHandle = UniqueHandle<HIMAGELIST, ImageListTraits>;
using MenuHandle = UniqueHandle<HMENU, MenuTraits>;
using ActCtxHandle = UniqueHandle<HANDLE, ActCtxTraits>;
using FileHandle = UniqueHandle<HANDLE, KernelTraits>;
using MemoryDcHandle = UniqueHandle<HDC, DcTraits>;

struct RegKeyTraits {
  static HKEY Invalid() { return nullptr; }
  static void Close(HKEY h) { RegCloseKey(h); }
};
struct LocalTraits {
  static HLOCAL Invalid() { return nullptr; }
  static void Close(HLOCAL h) { LocalFree(h); }
};
using RegKeyHandle = UniqueHandle<HKEY, RegKeyTraits>;
using LocalHandle = UniqueHandle<HLOCAL, LocalTraits>;

// The paired calls: each owner ends what its constructor began, on every path out (an early
// return or a failure thrown through it), so a paint that fails still ends the paint.

// BeginPaint ... EndPaint.
class PaintScope {
 public:
  explicit PaintScope(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {}
  ~PaintScope() { EndPaint(hwnd_, &ps_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC Dc() const { return dc_; }
  const PAINTSTRUCT& Info() const { return ps_; }

 private:
  HWND hwnd_;
  // Must stay declared before dc_: members are initialized in this order, and clearing ps_ after
  // BeginPaint would wipe what EndPaint needs.
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// SelectObject, and the object that was selected before put back.
class SelectScope {
 public:
  // A null context or object selects nothing and leaves old_ null, so the destructor has nothing
  // to put back.
  SelectScope(HDC dc, HGDIOBJ object) : dc_(dc), old_(dc && object ? SelectObject(dc, object) : nullptr) {}
  ~SelectScope() {
    if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
  }
  SelectScope(const SelectScope&) = delete;
  SelectScope& operator=(const SelectScope&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// OpenClipboard ... CloseClipboard. The clipboard may be held by another program for a moment:
// a few tries, 10 ms apart.
class ClipboardScope {
 public:
  // Blocks for about 100 ms at worst, ten tries with a sleep after each failure. The caller must
  // test the scope before using the clipboard.
  explicit ClipboardScope(HWND owner) {
    for (int i = 0; i < 10 && !open_; ++i) {
      open_ = OpenClipboard(owner) != FALSE;
      if (!open_) Sleep(10);
    }
  }
  ~ClipboardScope() {
    if (open_) CloseClipboard();
  }
  ClipboardScope(const ClipboardScope&) = delete;
  ClipboardScope& operator=(const ClipboardScope&) = delete;
  explicit operator bool() const { return open_; }

 private:
  bool open_ = false;
};

// GlobalLock ... GlobalUnlock.
class GlobalLockScope {
 public:
  // Locks the memory but does not own it: the block is not freed here, and the pointer from Data
  // is good only while the scope lives. Data is null when there is no block or the lock failed.
  explicit GlobalLockScope(HGLOBAL mem) : mem_(mem), data_(mem ? GlobalLock(mem) : nullptr) {}
  ~GlobalLockScope() {
    if (data_) GlobalUnlock(mem_);
  }
  GlobalLockScope(const GlobalLockScope&) = delete;
  GlobalLockScope& operator=(const GlobalLockScope&) = delete;
  void* Data() const { return data_; }

 private:
  HGLOBAL mem_;
  void* data_;
};

}  // namespace win32
