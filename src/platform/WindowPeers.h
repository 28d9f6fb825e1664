// What the component model asks of the windowing system: a peer per component that mirrors it,
// text measuring, the screen, pop-up menus and the platform's half of the event loop. The only
// interface under the core that names the model's components.
#pragma once

#include <memory>
#include <string>

namespace vcl {
class Component;
class Control;
class Form;
}  // namespace vcl

namespace platform {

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

class WindowPeers {
 public:
  virtual ~WindowPeers() = default;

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

// The window peers of the platform the core runs on (platform/Platform.h sets it).
WindowPeers& Peers();
bool HasCurrent();

}  // namespace platform
