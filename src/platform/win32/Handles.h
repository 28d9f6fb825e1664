// Owners for the handles the Win32 platform creates: each closes its handle exactly once.
#pragma once

#include "platform/win32/WinApi.h"

#include <utility>

namespace win32 {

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
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, Traits::Invalid());
    }
    return *this;
  }

  H Get() const { return h_; }
  explicit operator bool() const { return h_ != Traits::Invalid(); }
  void Reset(H h = Traits::Invalid()) {
    if (h_ != Traits::Invalid()) Traits::Close(h_);
    h_ = h;
  }
  // Gives the handle up without closing it (its window was destroyed elsewhere).
  H Release() { return std::exchange(h_, Traits::Invalid()); }

 private:
  H h_ = Traits::Invalid();
};

struct WindowTraits {
  static HWND Invalid() { return nullptr; }
  static void Close(HWND h) { DestroyWindow(h); }
};
struct GdiTraits {
  static HGDIOBJ Invalid() { return nullptr; }
  static void Close(HGDIOBJ h) { DeleteObject(h); }
};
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
struct KernelTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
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

}  // namespace win32
