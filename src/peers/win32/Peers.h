// Window peers: one real window per control of the model. The model is the truth; a peer
// re-reads its control on Sync and hands the user's input back to the model.
//
// Every window the platform makes runs through one window procedure (WinPeer::RouteProc): the
// platform's own classes have it as their class procedure, system controls are subclassed to it.
// It finds the peer of the window, lets the peer handle the message and passes the rest on to the
// class's own procedure. Notifications a control sends its parent (WM_COMMAND, WM_NOTIFY,
// WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLOR*) are handed to the child's peer.
#pragma once

#include "platform/win32/WinApi.h"

#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/win32/Handles.h"
#include "peers/win32/Win32Platform.h"
#include "ui/vcl/Form.h"

namespace win32 {

class FormPeer;

class WinPeer : public platform::Peer {
 public:
  WinPeer(Win32Platform& platform, vcl::Control& control);
  ~WinPeer() override;
  WinPeer(const WinPeer&) = delete;
  WinPeer& operator=(const WinPeer&) = delete;

  // Makes the window; the factory calls it once the peer is fully constructed.
  void Create();
  void Sync(platform::Prop what) override;
  bool HasWindow() const override { return static_cast<bool>(hwnd_); }

  HWND Hwnd() const { return hwnd_.Get(); }
  // The window the children of this control are placed in.
  virtual HWND ContainerHwnd() const { return hwnd_.Get(); }
  vcl::Control& Model() const { return control_; }
  Win32Platform& Host() const { return platform_; }
  // Re-reads where the window goes (the parent moved or a sibling changed).
  virtual void PlaceWindow();

  // The peer of one of the platform's windows, or null.
  static WinPeer* FromHwnd(HWND hwnd);
  // The peer of a component, when it is a window peer.
  static WinPeer* Of(const vcl::Component* component);
  static LRESULT CALLBACK RouteProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  // Hides every form window (after a fault cut a modal loop short).
  static void HideAllForms();
  // Destroys the windows of this thread that are still there (the module is being unloaded after
  // a fault left forms behind): no window may outlive the code of its window procedure.
  static void DestroyRemainingWindows();

 protected:
  struct WindowKind {
    const wchar_t* systemClass = nullptr;  // null: the platform's own class named after the model's
    DWORD style = 0;
    DWORD exStyle = 0;
  };
  virtual WindowKind Kind() = 0;
  // Where the window goes, in its parent's client coordinates.
  virtual RECT WindowRect();
  virtual HWND ParentWindow();
  virtual bool TopLevel() const { return false; }
  // Whether the window is on screen (within its parent); the model's Visible unless the kind
  // of control decides more (a tab sheet shows only while its page is the active one).
  virtual bool ShowsWindow() const { return control_.Visible(); }
  // The control's own state right after the window was made (items, check marks...).
  virtual void AfterCreate() {}
  // Properties this kind of control mirrors itself; returns true when it did.
  virtual bool SyncOwn(platform::Prop what) { (void)what; return false; }
  // Messages of the window itself; returns true when the class procedure must not see them.
  virtual bool Handle(UINT msg, WPARAM& wp, LPARAM& lp, LRESULT& result);
  // Notifications this control sent its parent.
  virtual bool Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

  LRESULT CallBase(UINT msg, WPARAM wp, LPARAM lp);
  // A typed character: Tab moves the focus, Enter and Escape go to the form's dialog keys, then
  // the key goes through the model's filters. Returns true when the key was used up.
  bool HandleChar(WPARAM& wp);
  void TakeFocus();
  void UpdateHint();
  FormPeer* FormPeerOf() const;
  HFONT ModelFont() const;
  // The colours of WM_CTLCOLOR*: the control's font colour on the control's colour.
  LRESULT ControlColours(HDC dc);
  // True while the peer itself changes the window (its notifications are not the user's).
  bool Syncing() const { return syncing_ > 0; }

  class SyncScope {
   public:
    explicit SyncScope(WinPeer& p) : p_(p) { ++p_.syncing_; }
    ~SyncScope() { --p_.syncing_; }
   private:
    WinPeer& p_;
  };

 private:
  friend class FormPeer;
  void Link(HWND hwnd, WNDPROC base);

  Win32Platform& platform_;
  vcl::Control& control_;
  WindowHandle hwnd_;
  HWND tooltip_ = nullptr;  // the tooltip window that holds this control's hint, if any
  int syncing_ = 0;
  bool exiting_ = false;
};

class FormPeer : public WinPeer {
 public:
  FormPeer(Win32Platform& platform, vcl::Form& form);
  ~FormPeer() override;
  vcl::Form& ModelForm() const { return form_; }
  // The tooltip window of the form's hints, made on first use.
  HWND Tooltip();
  void PlaceWindow() override;

 protected:
  WindowKind Kind() override;
  RECT WindowRect() override;
  HWND ParentWindow() override { return nullptr; }
  bool TopLevel() const override { return true; }
  bool SyncOwn(platform::Prop what) override;
  bool Handle(UINT msg, WPARAM& wp, LPARAM& lp, LRESULT& result) override;

 private:
  DWORD Style() const;
  DWORD ExStyle() const;
  void ShowOrHide();
  void FocusActiveControl();

  vcl::Form& form_;
  WindowHandle tips_;
};

// The peer of any component: a window for controls, a do-nothing record for the others.
std::unique_ptr<platform::Peer> CreateWinPeer(Win32Platform& platform, vcl::Component& component);

}  // namespace win32
