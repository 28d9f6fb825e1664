/*
 * Runs the top-level window of a form. Style and ExStyle derive the window styles from the model,
 * and WindowRect uses them to get from client area to outer size, so creation, placing and style
 * changes agree. SyncOwn carries model changes to the window, while Handle takes the window's
 * messages back to the model. Showing, activation and focus changes meet in FocusActiveControl,
 * which needs a visible window to reach a control.
 */
#include "platform/win32/WinApi.h"

#include "peers/win32/Peers.h"
#include "platform/win32/WinText.h"

namespace win32 {

FormPeer::FormPeer(Win32Platform& platform, vcl::Form& form) : WinPeer(platform, form), form_(form) {}

FormPeer::~FormPeer() {
  // The tooltip is owned by the form's window, and Windows destroys owned windows with their
  // owner, so it goes before the base class is torn down.
  tips_.Reset();
}

// Holds only what the model's border settings decide. The visible and disabled bits are missing,
// and SyncOwn has to add them when it replaces the style of a living window.
DWORD FormPeer::Style() const {
  DWORD style = WS_CLIPSIBLINGS;
  switch (form_.Border) {
    case vcl::BorderStyle::None:
      style |= WS_POPUP;
      break;
    case vcl::BorderStyle::Sizeable:
      style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
      break;
    case vcl::BorderStyle::Dialog:
      style |= WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
      break;
    case vcl::BorderStyle::Single:
    case vcl::BorderStyle::ToolWindow:
      style |= WS_CAPTION | WS_SYSMENU;
      break;
  }
  if (!form_.SystemMenuOnly && form_.Border != vcl::BorderStyle::None) style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  return style;
}

DWORD FormPeer::ExStyle() const {
  DWORD ex = form_.ToolWindowStyle ? WS_EX_TOOLWINDOW : 0;
  if (form_.StayOnTop) ex |= WS_EX_TOPMOST;
  if (form_.Border == vcl::BorderStyle::ToolWindow) ex |= WS_EX_TOOLWINDOW;
  if (form_.Border == vcl::BorderStyle::Dialog) ex |= WS_EX_DLGMODALFRAME;
  return ex;
}

WinPeer::WindowKind FormPeer::Kind() { return {nullptr, Style(), ExStyle()}; }

RECT FormPeer::WindowRect() {
  // The model's size is the client area; the frame is added around it.
  RECT frame{0, 0, form_.ClientWidth(), form_.ClientHeight()};
  AdjustWindowRectEx(&frame, Style(), FALSE, ExStyle());
  // The adjusted rectangle starts at negative coordinates, so the size is the difference of its
  // edges.
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  int x = form_.Left(), y = form_.Top();
  if (form_.Position == vcl::FormPosition::ScreenCenter) {
    int l, t, r, b;
    Host().ScreenWorkArea(l, t, r, b);
    // Centres the outer window, frame included: a work area from 0 to 1920 and a width of 400 give
    // x = 760.
    x = l + (r - l - w) / 2;
    y = t + (b - t - h) / 2;
  }
  return {x, y, x + w, y + h};
}

void FormPeer::PlaceWindow() {
  HWND h = Hwnd();
  if (!h) return;
  RECT r = WindowRect();
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  // A centred form is centred when it appears; later it keeps its place and only changes size.
  if (IsWindowVisible(h) && form_.Position == vcl::FormPosition::ScreenCenter) flags |= SWP_NOMOVE;
  SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
}

// Creates the tooltip window on first use and returns the same one afterwards; the result is null
// as long as the form has no window.
HWND FormPeer::Tooltip() {
  if (!tips_ && Hwnd()) {
    ActivationScope scope(Host());
    tips_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(), nullptr,
                                Host().Module(), nullptr));
    // A width limit lets hints break at their line ends.
    if (tips_) SendMessageW(tips_.Get(), TTM_SETMAXTIPWIDTH, 0, 400);
  }
  return tips_.Get();
}

// Gives the focus to the active control if it can take it, otherwise to the form, whose WM_CHAR
// handling then serves the keyboard. The GetFocus checks avoid needless focus messages.
void FormPeer::FocusActiveControl() {
  vcl::Control* active = form_.ActiveControl();
  WinPeer* peer = Of(active);
  if (peer && peer->Hwnd() && IsWindowEnabled(peer->Hwnd()) && IsWindowVisible(peer->Hwnd())) {
    if (GetFocus() != peer->Hwnd()) SetFocus(peer->Hwnd());
  } else if (GetFocus() != Hwnd()) {
    SetFocus(Hwnd());
  }
}

void FormPeer::ShowOrHide() {
  HWND h = Hwnd();
  if (form_.Visible()) {
    // Placed while still hidden, because PlaceWindow no longer moves a centred form once it is
    // visible.
    PlaceWindow();
    if (form_.Position == vcl::FormPosition::ScreenCenter && !IsWindowVisible(h)) {
      RECT r = WindowRect();
      SetWindowPos(h, nullptr, r.left, r.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    ShowWindow(h, SW_SHOW);
    SetForegroundWindow(h);
    // Has to follow ShowWindow: a child of a hidden form does not count as visible, and the focus
    // would go to the form.
    FocusActiveControl();
  } else {
    ShowWindow(h, SW_HIDE);
    Host().ActivatePending();
  }
}

bool FormPeer::SyncOwn(platform::Prop what) {
  HWND h = Hwnd();
  switch (what) {
    case platform::Prop::Visible:
      ShowOrHide();
      return true;
    case platform::Prop::Style: {
      SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG_PTR>(Style() | (IsWindowVisible(h) ? WS_VISIBLE : 0) |
                                                            (form_.Enabled() ? 0 : WS_DISABLED)));
      SetWindowLongPtrW(h, GWL_EXSTYLE, static_cast<LONG_PTR>(ExStyle()));
      RECT r = WindowRect();
      // The topmost state changes only through the z-order given here, not through the extended
      // style, and SWP_FRAMECHANGED makes Windows apply the new frame. A visible form keeps its
      // place.
      SetWindowPos(h, form_.StayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, r.left, r.top, r.right - r.left,
                   r.bottom - r.top, SWP_NOACTIVATE | SWP_FRAMECHANGED | (IsWindowVisible(h) ? SWP_NOMOVE : 0));
      return true;
    }
    case platform::Prop::Repaint:
      InvalidateRect(h, nullptr, TRUE);
      // Invalidating the form alone would not repaint its child controls.
      RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      return true;
    case platform::Prop::Focus:
      // A hidden form is skipped; ShowOrHide sets the focus when it appears.
      if (IsWindowVisible(h)) FocusActiveControl();
      return true;
    default:
      return false;
  }
}

bool FormPeer::Handle(UINT msg, WPARAM& wp, LPARAM& lp, LRESULT& result) {
  switch (msg) {
    case WM_CLOSE:
      // The close box asks the model; the model decides whether and how the window goes.
      form_.Close();
      // The message ends here, since the default handling would destroy the window.
      result = 0;
      return true;
    case WM_ACTIVATE:
      // A nonzero high word means the window is minimized. Otherwise the message is kept from the
      // default handling, which would set the focus to the form itself.
      if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) {
        FocusActiveControl();
        result = 0;
        return true;
      }
      break;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(Hwnd(), &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, Host().Brush(form_.Color()));
      result = 1;
      return true;
    }
    case WM_CHAR: {
      // The form itself has the focus (no control can take it).
      char16_t key = static_cast<char16_t>(wp);
      // Enter and Escape go to the dialog handling first, and reach OnKeyPress if it declines
      // them.
      if ((key == 13 || key == 27) && form_.DialogKey(key)) {
        result = 0;
        return true;
      }
      if (key == 9) {
        Host().FocusNext(form_, GetKeyState(VK_SHIFT) < 0);
        result = 0;
        return true;
      }
      if (form_.OnKeyPress) form_.OnKeyPress(form_, key);
      result = 0;
      return true;
    }
    case WM_WINDOWPOSCHANGING: {
      // The model may move the window elsewhere (keeping it on a screen, next to another).
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      if (pos && !(pos->flags & SWP_NOMOVE) && form_.OnPositionChanging) {
        int cx = pos->cx, cy = pos->cy;
        // With SWP_NOSIZE the size fields carry no meaning, so the current size is read from the
        // window.
        if (pos->flags & SWP_NOSIZE) {
          RECT r;
          GetWindowRect(Hwnd(), &r);
          cx = r.right - r.left;
          cy = r.bottom - r.top;
        }
        int x = pos->x, y = pos->y;
        form_.OnPositionChanging(x, y, cx, cy);
        pos->x = x;
        pos->y = y;
      }
      // Goes on to the base class, which sees the changed position through the same structure.
      break;
    }
    case WM_DESTROY:
      // A loop waiting in GetMessage for this window's end wakes up.
      PostMessageW(nullptr, WM_NULL, 0, 0);
      break;
    default:
      break;
  }
  return WinPeer::Handle(msg, wp, lp, result);
}

}  // namespace win32
