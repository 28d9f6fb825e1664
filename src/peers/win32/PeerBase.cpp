/*
 * Ties each model control to a real window and carries messages between the two. CreateWinPeer
 * picks a peer by the control's type, then Create makes the window and applies font and hint.
 * RouteProc finds the peer in the shared window map and lets Handle go first; Handle passes a
 * child's notifications to that child's Reflected, and what nobody takes goes to the class
 * procedure. Model changes travel the other way through Sync. A window's record outlives its peer
 * until WM_NCDESTROY, and a teardown counter keeps messages from a model that is being destroyed.
 */
#include "platform/win32/WinApi.h"

#include <unordered_map>
#include <vector>

#include "peers/win32/PeerKinds.h"
#include "peers/win32/Peers.h"
#include "platform/win32/WinText.h"
#include "base/CrashLog.h"
#include "ui/vcl/EventLoop.h"

namespace win32 {

namespace {

// Every window of the platform: its peer (null once the peer is gone) and the procedure of its
// class, which sees whatever the peer leaves.
struct WindowRecord {
  WinPeer* peer;
  WNDPROC base;
};

std::unordered_map<HWND, WindowRecord>& Windows() {
  static std::unordered_map<HWND, WindowRecord> windows;
  return windows;
}

// While a peer destroys its window the model is being torn down: no message reaches the model.
int g_teardown = 0;
// The peer whose window is being made: an owner-drawn list asks its parent for the item height
// before the window is known.
WinPeer* g_creating = nullptr;
// Control identifiers, unique in the process so that a parent can find a child by its id.
int g_nextId = 100;

// Given to components that are not controls, so that the factory returns a peer for them too.
class NullPeer : public platform::Peer {
 public:
  void Sync(platform::Prop) override {}
};

}  // namespace

// ---------------------------------------------------------------- WinPeer

WinPeer::WinPeer(Win32Platform& platform, vcl::Control& control) : platform_(platform), control_(control) {}

WinPeer::~WinPeer() {
  // The control is already half destroyed here: nothing below may read it.
  ++g_teardown;
  if (HWND h = hwnd_.Get()) {
    // The tool is found by the same parent and window pair that UpdateHint registered. The tooltip
    // window may already be gone, hence the check.
    if (tooltip_ && IsWindow(tooltip_)) {
      TOOLINFOW ti{};
      ti.cbSize = sizeof ti;
      ti.hwnd = GetParent(h);
      ti.uId = reinterpret_cast<UINT_PTR>(h);
      SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    auto it = Windows().find(h);
    // The record stays with a null peer, so messages sent while the window is destroyed still
    // reach the class procedure. RouteProc erases it at WM_NCDESTROY.
    if (it != Windows().end()) it->second.peer = nullptr;
    hwnd_.Reset();
  }
  --g_teardown;
}

WinPeer* WinPeer::FromHwnd(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto it = Windows().find(hwnd);
  return it == Windows().end() ? nullptr : it->second.peer;
}

WinPeer* WinPeer::Of(const vcl::Component* component) {
  return component ? dynamic_cast<WinPeer*>(component->Peer()) : nullptr;
}

void WinPeer::HideAllForms() {
  for (auto& [hwnd, rec] : Windows())
    if (rec.peer && dynamic_cast<FormPeer*>(rec.peer)) ShowWindow(hwnd, SW_HIDE);
}

void WinPeer::DestroyRemainingWindows() {
  // The handles are collected first because destroying a window erases its record, which would
  // break a loop over the map. Children are left out, as they go with their parents, and IsWindow
  // skips those that went with an earlier one.
  std::vector<HWND> mine;
  for (auto& [hwnd, rec] : Windows())
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId() && !GetParent(hwnd)) mine.push_back(hwnd);
  ++g_teardown;
  for (HWND h : mine)
    if (IsWindow(h)) DestroyWindow(h);
  --g_teardown;
}

void WinPeer::Link(HWND hwnd, WNDPROC base) {
  hwnd_.Reset(hwnd);
  Windows()[hwnd] = {this, base};
}

HWND WinPeer::ParentWindow() {
  // The nearest ancestor with a container window wins. With none, the hidden service window
  // becomes the parent, since a child window cannot be made without one.
  for (vcl::Control* p = control_.Parent(); p; p = p->Parent())
    if (WinPeer* peer = Of(p); peer && peer->ContainerHwnd()) return peer->ContainerHwnd();
  return platform_.ServiceWindow();
}

RECT WinPeer::WindowRect() {
  return {control_.Left(), control_.Top(), control_.Left() + control_.Width(), control_.Top() + control_.Height()};
}

HFONT WinPeer::ModelFont() const { return platform_.Font(control_.GetFont()); }

FormPeer* WinPeer::FormPeerOf() const { return dynamic_cast<FormPeer*>(Of(control_.ParentForm())); }

void WinPeer::Create() {
  // A second call does nothing. After a failure the peer simply has no window, and Sync then
  // returns at once.
  if (hwnd_) return;
  platform_.EnsureInitialised();
  // The module's own manifest context must be active while the window is made, or the host's
  // version of the common controls could be used.
  ActivationScope scope(platform_);
  WindowKind kind = Kind();
  DWORD style = kind.style;
  if (!TopLevel()) {
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (ShowsWindow()) style |= WS_VISIBLE;
  }
  if (!control_.Enabled()) style |= WS_DISABLED;
  RECT r = WindowRect();
  HWND parent = ParentWindow();
  const wchar_t* cls = kind.systemClass ? kind.systemClass : platform_.OwnWindowClass(control_.ClassName());
  if (!cls) {
    base::LogCrash("A window class could not be registered: " + control_.ClassName());
    return;
  }
  // A test's failure: a class nobody registered, so that the system itself refuses the window.
  if (++platform_.WindowsMade == platform_.FailWindowAt) cls = L"RaloUnregisteredClass";
  std::wstring text = Wide(control_.Caption());
  // For a child window the menu parameter carries its identifier: the first gets 100, the next
  // 101. WM_MEASUREITEM names its control by this number alone.
  HMENU id = TopLevel() ? nullptr : reinterpret_cast<HMENU>(static_cast<INT_PTR>(g_nextId++));
  // The previous value is put back rather than cleared, so a window made in the middle of
  // another's creation leaves the outer one in place.
  WinPeer* outer = g_creating;
  g_creating = this;
  // The last argument is how RouteProc finds the peer at WM_NCCREATE, so windows of the platform's
  // own classes are linked before this call returns.
  HWND hwnd = CreateWindowExW(kind.exStyle, cls, text.c_str(), style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, parent, id, platform_.Module(), this);
  g_creating = outer;
  if (!hwnd) {
    base::LogCrash("A window could not be created: " + control_.ClassName() + " " + control_.Name + " (error " +
                   std::to_string(GetLastError()) + ")");
    return;
  }
  if (kind.systemClass) {
    // A system control: its procedure stays the base, the route procedure goes in front of it.
    auto base = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WinPeer::RouteProc)));
    // Messages sent during the creation of a system control went to its own procedure only;
    // routing starts here.
    Link(hwnd, base);
  }
  // While this scope lasts Syncing() is true, so notifications caused by filling the control can
  // be told from the user's actions.
  SyncScope sync(*this);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(ModelFont()), FALSE);
  AfterCreate();
  UpdateHint();
}

void WinPeer::PlaceWindow() {
  if (!hwnd_) return;
  RECT r = WindowRect();
  SetWindowPos(hwnd_.Get(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinPeer::Sync(platform::Prop what) {
  // Nothing is lost without a window: Create reads the current state of the model when it makes
  // one.
  if (!hwnd_) return;
  SyncScope sync(*this);
  // The kind of control goes first and can replace the general handling below by returning true.
  if (SyncOwn(what)) return;
  HWND h = hwnd_.Get();
  switch (what) {
    case platform::Prop::Bounds:
      PlaceWindow();
      break;
    case platform::Prop::Text:
      SetWindowTextW(h, Wide(control_.Caption()).c_str());
      break;
    case platform::Prop::Enabled:
      EnableWindow(h, control_.Enabled());
      break;
    case platform::Prop::Visible:
      // SW_SHOWNA shows the window without activating it, so a model change does not pull the
      // user's activation away.
      ShowWindow(h, ShowsWindow() ? SW_SHOWNA : SW_HIDE);
      break;
    case platform::Prop::Font:
      SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(ModelFont()), TRUE);
      break;
    case platform::Prop::Hint:
      UpdateHint();
      break;
    case platform::Prop::Focus:
      TakeFocus();
      break;
    case platform::Prop::Repaint:
      InvalidateRect(h, nullptr, TRUE);
      break;
    default:
      break;
  }
}

void WinPeer::TakeFocus() {
  HWND h = hwnd_.Get();
  if (!h) return;
  // A form not on screen yet focuses its active control when it is shown.
  HWND top = GetAncestor(h, GA_ROOT);
  if (!top || !IsWindowVisible(top)) return;
  // If gaining the focus leads to another Focus sync, this test ends the round trip.
  if (GetFocus() != h) SetFocus(h);
}

void WinPeer::UpdateHint() {
  HWND h = hwnd_.Get();
  if (!h || TopLevel()) return;
  bool want = control_.ShowHint() && !control_.Hint().empty();
  if (!want && !tooltip_) return;
  FormPeer* form = FormPeerOf();
  // The form's tooltip window is asked for only when there is a hint to show. An existing
  // registration is changed or removed in the window that holds it.
  HWND tips = tooltip_ ? tooltip_ : (form && want ? form->Tooltip() : nullptr);
  if (!tips) return;
  std::wstring text = Wide(control_.Hint());
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  // The tool is the control's window itself, and the tooltip watches that window's mouse messages
  // on its own.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = GetParent(h);
  ti.uId = reinterpret_cast<UINT_PTR>(h);
  ti.lpszText = text.data();
  if (!want) {
    SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    tooltip_ = nullptr;
  } else if (!tooltip_) {
    // tooltip_ is set only when the tool was accepted, so after a refusal the next update tries to
    // add it again.
    if (SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti))) tooltip_ = tips;
  } else {
    SendMessageW(tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

LRESULT WinPeer::CallBase(UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = hwnd_.Get();
  auto it = Windows().find(h);
  // A window without a record still gets the default treatment.
  WNDPROC base = it == Windows().end() ? DefWindowProcW : it->second.base;
  return CallWindowProcW(base, h, msg, wp, lp);
}

LRESULT WinPeer::ControlColours(HDC dc) {
  SetTextColor(dc, ToColorRef(control_.GetFont().Color));
  SetBkColor(dc, ToColorRef(control_.Color()));
  // The system paints with the returned brush. It comes from the platform's cache or from the
  // system, so the caller must not delete it.
  return reinterpret_cast<LRESULT>(platform_.Brush(control_.Color()));
}

bool WinPeer::HandleChar(WPARAM& wp) {
  char16_t key = static_cast<char16_t>(wp);
  vcl::Form* form = control_.ParentForm();
  // The order matters: Tab and the form's dialog keys are used up before the model's key filters
  // can see them.
  if (key == 9 && form) {
    platform_.FocusNext(*form, GetKeyState(VK_SHIFT) < 0);
    return true;
  }
  if ((key == 13 || key == 27) && form && form->DialogKey(key)) return true;
  control_.UserKeyPress(key);
  // A filter swallows the key by setting it to 0. A changed key is written back, so if 'a' was
  // turned into 'A' the class procedure receives 'A'.
  if (key == 0) return true;
  wp = key;
  return false;
}

bool WinPeer::Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  (void)lp;
  switch (msg) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      result = ControlColours(reinterpret_cast<HDC>(wp));
      return true;
    default:
      return false;
  }
}

bool WinPeer::Handle(UINT msg, WPARAM& wp, LPARAM& lp, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND:
      // lp is 0 when the command comes from a menu or an accelerator, so there is no child to ask.
      // The comparison with this peer keeps a message from being reflected to its own sender.
      if (lp)
        if (WinPeer* child = FromHwnd(reinterpret_cast<HWND>(lp)); child && child != this)
          return child->Reflected(msg, wp, lp, result);
      break;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lp);
      if (nm)
        if (WinPeer* child = FromHwnd(nm->hwndFrom); child && child != this)
          return child->Reflected(msg, wp, lp, result);
      break;
    }
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (di && di->CtlType != ODT_MENU)
        if (WinPeer* child = FromHwnd(di->hwndItem); child && child != this)
          return child->Reflected(msg, wp, lp, result);
      break;
    }
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (mi && mi->CtlType != ODT_MENU) {
        // This message has an identifier but no window handle. During creation the child is not in
        // the map yet, so the lookup fails and the peer being created answers, unless that is this
        // one.
        WinPeer* child = FromHwnd(GetDlgItem(hwnd_.Get(), static_cast<int>(mi->CtlID)));
        if (!child && g_creating != this) child = g_creating;
        if (child && child != this) return child->Reflected(msg, wp, lp, result);
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (WinPeer* child = FromHwnd(reinterpret_cast<HWND>(lp)); child && child != this)
        return child->Reflected(msg, wp, lp, result);
      break;
    case WM_SETFOCUS:
      // Focus moved by the mouse or the system is copied to the model. The comparison leaves the
      // model alone when it already agrees.
      if (!TopLevel())
        if (vcl::Form* f = control_.ParentForm(); f && f->ActiveControl() != &control_) f->SetActiveControl(&control_);
      break;
    case WM_KILLFOCUS:
      if (!TopLevel()) {
        // Within the form the next control's focus runs the exit (the model's active control
        // changes); a window outside the platform taking the focus runs it here.
        WinPeer* next = FromHwnd(reinterpret_cast<HWND>(wp));
        // The exit handler may open a window and move the focus again. The flag keeps it from
        // being entered a second time.
        if (!next && !exiting_) {
          exiting_ = true;
          struct Reset {
            bool& b;
            ~Reset() { b = false; }
          } reset{exiting_};
          control_.DoExit();
        }
      }
      break;
    case WM_CHAR:
      // wp is passed by reference, so a key changed by the filters carries on to the class
      // procedure.
      if (!TopLevel() && HandleChar(wp)) {
        result = 0;
        return true;
      }
      break;
    case WM_CONTEXTMENU:
      if (control_.PopupMenu) {
        int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
        // A menu asked for from the keyboard has no position (lp is -1), so the cursor's is used.
        // The signed casts above keep screens left of or above the main one correct.
        if (lp == -1) platform_.CursorPos(x, y);
        control_.PopupMenu->Popup(x, y);
        result = 0;
        return true;
      }
      break;
    default:
      break;
  }
  return false;
}

LRESULT CALLBACK WinPeer::RouteProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = Windows().find(hwnd);
  if (it == Windows().end()) {
    // The platform's own classes meet their peer at WM_NCCREATE, through the creation parameter.
    if (msg == WM_NCCREATE && lp) {
      if (auto* peer = static_cast<WinPeer*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams)) {
        peer->Link(hwnd, DefWindowProcW);
        it = Windows().find(hwnd);
      }
    }
    // Messages that arrive before WM_NCCREATE have no record yet and get the default handling.
    if (it == Windows().end()) return DefWindowProcW(hwnd, msg, wp, lp);
  }
  // Both are copied out now, because a handler may make or destroy windows and so invalidate the
  // iterator.
  WNDPROC base = it->second.base;
  WinPeer* peer = it->second.peer;
  LRESULT result = 0;
  bool handled = false;
  if (peer && g_teardown == 0) {
    // The model's handlers run here; what they throw is logged, never passed into the system. A
    // window the handler could not create (logged where it failed) ends it with nothing shown.
    try {
      vcl::RunShowingNothingOnFailure([&] {
        vcl::HandlerScope scope(false);
        handled = peer->Handle(msg, wp, lp, result);
      });
    } catch (const std::exception& e) {
      base::LogCrash(std::string("Crash in a window message: ") + e.what());
    } catch (...) {
      base::LogCrash("Crash in a window message: unknown failure");
    }
  }
  // This is a window's last message, so the class procedure gets it whatever the peer answered.
  // The map is searched again after that call, the dead handle is released and the record erased,
  // since the system may reuse the handle value.
  if (msg == WM_NCDESTROY) {
    LRESULT r = CallWindowProcW(base, hwnd, msg, wp, lp);
    auto again = Windows().find(hwnd);
    if (again != Windows().end()) {
      if (again->second.peer) again->second.peer->hwnd_.Release();
      Windows().erase(again);
    }
    return r;
  }
  // A handler may have destroyed the window; its class procedure must not be called after that.
  if (handled || !IsWindow(hwnd)) return result;
  return CallWindowProcW(base, hwnd, msg, wp, lp);
}

// ---------------------------------------------------------------- the factory

std::unique_ptr<platform::Peer> CreateWinPeer(Win32Platform& p, vcl::Component& c) {
  std::unique_ptr<WinPeer> peer;
  // The first match wins, so a class derived from another in this chain has to be tested before
  // it. Control comes last and catches the remaining controls. Tool buttons return early: their
  // maker gives a plain Peer, on which Create is not called.
  if (auto* f = dynamic_cast<vcl::Form*>(&c)) peer = std::make_unique<FormPeer>(p, *f);
  else if (auto* b = dynamic_cast<vcl::BitBtn*>(&c)) peer = MakeBitBtnPeer(p, *b);
  else if (auto* b2 = dynamic_cast<vcl::Button*>(&c)) peer = MakeButtonPeer(p, *b2);
  else if (auto* cb = dynamic_cast<vcl::CheckBox*>(&c)) peer = MakeCheckPeer(p, *cb);
  else if (auto* l = dynamic_cast<vcl::Label*>(&c)) peer = MakeLabelPeer(p, *l);
  else if (auto* e = dynamic_cast<vcl::Edit*>(&c)) peer = MakeEditPeer(p, *e);
  else if (auto* co = dynamic_cast<vcl::ComboBox*>(&c)) peer = MakeComboPeer(p, *co);
  else if (auto* cl = dynamic_cast<vcl::CheckListBox*>(&c)) peer = MakeCheckListPeer(p, *cl);
  else if (auto* lb = dynamic_cast<vcl::ListBox*>(&c)) peer = MakeListBoxPeer(p, *lb);
  else if (auto* lv = dynamic_cast<vcl::ListView*>(&c)) peer = MakeListViewPeer(p, *lv);
  else if (auto* tb = dynamic_cast<vcl::ToolBar*>(&c)) peer = MakeToolBarPeer(p, *tb);
  else if (auto* tbtn = dynamic_cast<vcl::ToolButton*>(&c)) return MakeToolButtonPeer(p, *tbtn);
  else if (auto* pc = dynamic_cast<vcl::PageControl*>(&c)) peer = MakePageControlPeer(p, *pc);
  else if (auto* ts = dynamic_cast<vcl::TabSheet*>(&c)) peer = MakeTabSheetPeer(p, *ts);
  else if (auto* gb = dynamic_cast<vcl::GroupBox*>(&c)) peer = MakeGroupBoxPeer(p, *gb);
  else if (auto* bv = dynamic_cast<vcl::Bevel*>(&c)) peer = MakeBevelPeer(p, *bv);
  else if (auto* pb = dynamic_cast<vcl::ProgressBar*>(&c)) peer = MakeProgressPeer(p, *pb);
  else if (auto* im = dynamic_cast<vcl::Image*>(&c)) peer = MakeImagePeer(p, *im);
  else if (auto* tv = dynamic_cast<vcl::TreeView*>(&c)) peer = MakeTreeViewPeer(p, *tv);
  else if (auto* sb = dynamic_cast<vcl::SpeedButton*>(&c)) peer = MakeSpeedButtonPeer(p, *sb);
  else if (auto* ctl = dynamic_cast<vcl::Control*>(&c)) peer = MakePanelPeer(p, *ctl);  // panels and others
  else return std::make_unique<NullPeer>();
  // Called only now because Kind and the other hooks are virtual and need the finished object. If
  // it fails, the peer is still returned, without a window.
  peer->Create();
  return peer;
}

}  // namespace win32
