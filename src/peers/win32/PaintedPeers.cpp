// Peers the platform paints itself: panels, images, speed buttons and buttons with a glyph.
#include "platform/win32/WinApi.h"

#include <algorithm>

#include "peers/win32/Dib.h"
#include "peers/win32/PeerKinds.h"
#include "platform/win32/WinText.h"

namespace win32 {

using platform::Prop;

namespace {

// Glyph and caption side by side, centred in the rectangle.
void DrawGlyphAndCaption(HDC dc, const RECT& area, const vcl::Bitmap& glyph, const std::wstring& caption, HFONT font,
                         bool enabled, int shift) {
  // The same font must be selected for measuring and for drawing, or the centring below works from
  // the wrong width.
  SelectScope selected(dc, font);
  // An empty caption leaves this rectangle at zero, so the text width is 0 and both the gap and
  // the text drawing drop out.
  RECT measure{0, 0, 0, 0};
  if (!caption.empty()) DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measure, DT_CALCRECT | DT_SINGLELINE);
  int gw = glyph.Width(), gh = glyph.Height();
  int tw = measure.right - measure.left;
  int gap = (gw > 0 && tw > 0) ? 4 : 0;
  int total = gw + gap + tw;
  // Example: an area 100 wide, a glyph of 16 and text of 40 give a total of 60, so the glyph
  // starts at 20 and the text at 40. Content wider than the area spills over both sides equally.
  // The shift moves everything right and down for a pressed look.
  int x = area.left + (area.right - area.left - total) / 2 + shift;
  int midY = (area.top + area.bottom) / 2 + shift;
  if (gw > 0) DrawBitmap(dc, glyph, x, midY - gh / 2, gw, gh, GetSysColor(COLOR_BTNFACE));
  if (tw > 0) {
    // One pixel more than the measured width is allowed on the right. Top and bottom both move by
    // the shift, so the text stays level with the glyph.
    RECT t{x + gw + gap, area.top + shift, x + total + 1, area.bottom + shift};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
}

// The behaviour of the platform's own painted windows: text changes repaint, clicks go to the model.
class PaintedPeer : public WinPeer {
 public:
  using WinPeer::WinPeer;

 protected:
  // With no system class, Create asks the platform for a class of its own. The window is then
  // linked to its peer during WM_NCCREATE, before CreateWindowExW returns.
  WindowKind Kind() override { return {nullptr, 0, 0}; }
  virtual void Paint(HDC dc, const RECT& client) = 0;
  // Text needs its own branch because setting the window text of such a class does not repaint the
  // client area. WinPeer::Sync has no case for Picture or Checked, so they must be answered here.
  bool SyncOwn(Prop what) override {
    if (what == Prop::Text) {
      SetWindowTextW(Hwnd(), Wide(Model().Caption()).c_str());
      InvalidateRect(Hwnd(), nullptr, TRUE);
      return true;
    }
    if (what == Prop::Picture || what == Prop::Checked || what == Prop::Repaint) {
      InvalidateRect(Hwnd(), nullptr, TRUE);
      return true;
    }
    return false;
  }
  bool Handle(UINT msg, WPARAM& wp, LPARAM& lp, LRESULT& result) override {
    switch (msg) {
      case WM_ERASEBKGND:
        // A non-zero result tells the system that the background is done, which avoids a flash of
        // the class brush before WM_PAINT.
        result = 1;  // WM_PAINT paints everything
        return true;
      case WM_PAINT: {
        // The paint ends even when drawing fails, or the window asks to be painted forever.
        PaintScope paint(Hwnd());
        if (Host().PaintProbe) Host().PaintProbe(Model(), paint.Dc());
        RECT client;
        GetClientRect(Hwnd(), &client);
        Paint(paint.Dc(), client);
        result = 0;
        return true;
      }
      case WM_LBUTTONUP:
        if (ClicksOnRelease()) Model().Click();
        break;
      case WM_LBUTTONDBLCLK:
        // The platform's own classes have CS_DBLCLKS, so a double click reaches the model as
        // Click, DblClick, Click: the release after the second press counts too.
        Model().DblClick();
        break;
      default:
        break;
    }
    return WinPeer::Handle(msg, wp, lp, result);
  }
  virtual bool ClicksOnRelease() const { return true; }
  // The colour under the control: its parent's.
  vcl::TColor BackColour() const { return Model().Parent() ? Model().Parent()->Color() : Model().Color(); }
};

// ---------------------------------------------------------------- Panel (and any other container)

class PanelPeer : public PaintedPeer {
 public:
  // The factory also uses this peer for controls that match no other kind. For those the cast
  // gives null and no bevel is drawn.
  PanelPeer(Win32Platform& p, vcl::Control& c) : PaintedPeer(p, c), panel_(dynamic_cast<vcl::Panel*>(&c)) {}

 protected:
  void Paint(HDC dc, const RECT& client) override {
    FillRect(dc, &client, Host().Brush(Model().Color()));
    RECT r = client;
    // Without BF_ADJUST the edge leaves the rectangle as it was, so the caption is centred in the
    // whole client area.
    if (panel_ && panel_->BevelOuter) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    std::wstring text = Wide(Model().Caption());
    if (!text.empty()) {
      SelectScope font(dc, ModelFont());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, ToColorRef(Model().GetFont().Color));
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }

 private:
  vcl::Panel* panel_;
};

// ---------------------------------------------------------------- Image

class ImagePeer : public PaintedPeer {
 public:
  ImagePeer(Win32Platform& p, vcl::Image& c) : PaintedPeer(p, c), image_(c) {}

 protected:
  void Paint(HDC dc, const RECT& client) override {
    COLORREF back = ToColorRef(BackColour());
    FillRect(dc, &client, Host().Brush(BackColour()));
    const vcl::Bitmap& pic = image_.Picture();
    if (pic.Empty()) return;
    // Stretching fills the client area without keeping the proportions. Otherwise the picture sits
    // at the top left in its own size, cut off by the window's edge.
    if (image_.Stretch)
      DrawBitmap(dc, pic, 0, 0, client.right, client.bottom, back);
    else
      DrawBitmap(dc, pic, 0, 0, pic.Width(), pic.Height(), back);
  }

 private:
  vcl::Image& image_;
};

// ---------------------------------------------------------------- SpeedButton

class SpeedButtonPeer : public PaintedPeer {
 public:
  SpeedButtonPeer(Win32Platform& p, vcl::SpeedButton& c) : PaintedPeer(p, c), button_(c) {}

 protected:
  bool ClicksOnRelease() const override { return false; }
  void Paint(HDC dc, const RECT& client) override {
    FillRect(dc, &client, Host().Brush(BackColour()));
    // The model's Down state and a mouse press in progress look the same. A flat button that is
    // neither shows an edge only while the pointer is over it.
    bool sunken = button_.Down() || pressed_;
    RECT r = client;
    if (sunken)
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    else if (!button_.Flat || hot_)
      DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    DrawGlyphAndCaption(dc, client, button_.Glyph(), Wide(button_.Caption()), ModelFont(), button_.Enabled(),
                        sunken ? 1 : 0);
  }
  bool Handle(UINT msg, WPARAM& wp, LPARAM& lp, LRESULT& result) override {
    HWND h = Hwnd();
    switch (msg) {
      case WM_LBUTTONDOWN:
      // The second press of a quick pair arrives as a double click. It is treated as a plain
      // press, or every second fast click would be lost.
      case WM_LBUTTONDBLCLK:
        SetCapture(h);
        pressed_ = true;
        InvalidateRect(h, nullptr, TRUE);
        result = 0;
        return true;
      case WM_MOUSEMOVE: {
        // While the mouse is captured the position can be left of or above the window. The signed
        // cast keeps -5 from reading as 65531.
        POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        RECT r;
        GetClientRect(h, &r);
        bool inside = PtInRect(&r, pt) != FALSE;
        // During a captured press the button follows the pointer: dragging off raises it and
        // releasing there cancels the click, dragging back sinks it again.
        if (GetCapture() == h && inside != pressed_) {
          pressed_ = inside;
          InvalidateRect(h, nullptr, TRUE);
        }
        if (!hot_ && inside) {
          hot_ = true;
          // A leave request is good for one WM_MOUSELEAVE only. That message clears hot_, so the
          // next entry asks again.
          TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, h, 0};
          TrackMouseEvent(&t);
          InvalidateRect(h, nullptr, TRUE);
        }
        break;
      }
      case WM_MOUSELEAVE:
        hot_ = false;
        InvalidateRect(h, nullptr, TRUE);
        break;
      case WM_LBUTTONUP:
        if (GetCapture() == h) {
          // Copied first, because ReleaseCapture sends WM_CAPTURECHANGED at once and that clears
          // pressed_. Click comes last, when the button's own state is settled, since the handler
          // may do anything.
          bool click = pressed_;
          pressed_ = false;
          ReleaseCapture();
          InvalidateRect(h, nullptr, TRUE);
          if (click && button_.Enabled()) button_.Click();
        }
        result = 0;
        return true;
      case WM_CAPTURECHANGED:
        // Losing the capture to another window ends the press without a click.
        pressed_ = false;
        InvalidateRect(h, nullptr, TRUE);
        break;
      default:
        break;
    }
    return PaintedPeer::Handle(msg, wp, lp, result);
  }

 private:
  vcl::SpeedButton& button_;
  bool pressed_ = false;
  bool hot_ = false;
};

// ---------------------------------------------------------------- BitBtn

class BitBtnPeer : public WinPeer {
 public:
  BitBtnPeer(Win32Platform& p, vcl::BitBtn& c) : WinPeer(p, c), button_(c) {}

 protected:
  // A system button that is owner-drawn: its clicks and drawing requests go to the parent window,
  // whose peer hands them back to Reflected.
  WindowKind Kind() override { return {L"Button", WS_TABSTOP | BS_OWNERDRAW, 0}; }
  bool SyncOwn(Prop what) override {
    if (what == Prop::Picture) {
      InvalidateRect(Hwnd(), nullptr, TRUE);
      return true;
    }
    return false;
  }
  bool Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
      if (button_.Enabled()) button_.Click();
      return true;
    }
    if (msg == WM_DRAWITEM) {
      const auto& di = *reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      RECT r = di.rcItem;
      bool pushed = (di.itemState & ODS_SELECTED) != 0;
      bool focused = (di.itemState & ODS_FOCUS) != 0;
      DrawFrameControl(di.hDC, &r, DFC_BUTTON,
                       DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0) | (button_.Enabled() ? 0 : DFCS_INACTIVE));
      DrawGlyphAndCaption(di.hDC, di.rcItem, button_.Glyph(), Wide(button_.Caption()), ModelFont(),
                          button_.Enabled(), pushed ? 1 : 0);
      if (focused) {
        RECT f = di.rcItem;
        // The focus rectangle lies 4 pixels inside each edge, on a copy that keeps the item's
        // rectangle intact.
        InflateRect(&f, -4, -4);
        DrawFocusRect(di.hDC, &f);
      }
      result = TRUE;
      return true;
    }
    return WinPeer::Reflected(msg, wp, lp, result);
  }

 private:
  vcl::BitBtn& button_;
};

}  // namespace

// The makers only construct. The window comes later, because Create calls virtual methods that
// need the finished object.
std::unique_ptr<WinPeer> MakePanelPeer(Win32Platform& p, vcl::Control& c) { return std::make_unique<PanelPeer>(p, c); }
std::unique_ptr<WinPeer> MakeImagePeer(Win32Platform& p, vcl::Image& c) { return std::make_unique<ImagePeer>(p, c); }
std::unique_ptr<WinPeer> MakeSpeedButtonPeer(Win32Platform& p, vcl::SpeedButton& c) {
  return std::make_unique<SpeedButtonPeer>(p, c);
}
std::unique_ptr<WinPeer> MakeBitBtnPeer(Win32Platform& p, vcl::BitBtn& c) { return std::make_unique<BitBtnPeer>(p, c); }

}  // namespace win32
