// Peers on the system's standard controls: STATIC, BUTTON, EDIT, COMBOBOX, LISTBOX, and the
// progress bar of the common controls.
#include "platform/win32/WinApi.h"

#include <algorithm>

#include "peers/win32/PeerKinds.h"
#include "platform/win32/WinText.h"

namespace win32 {

using platform::Prop;

namespace {

// ---------------------------------------------------------------- Label

class LabelPeer : public WinPeer {
 public:
  // The peer keeps a reference to the model control, not a copy, so the control has to outlive its
  // peer. The other peers that store their control follow the same rule.
  LabelPeer(Win32Platform& p, vcl::Label& c) : WinPeer(p, c), label_(c) {}

 protected:
  // WordWrap matters only for left-aligned text: SS_CENTER and SS_RIGHT wrap by themselves, while
  // left alignment has a separate style for unwrapped text.
  DWORD AlignStyle() const {
    switch (label_.Alignment()) {
      case vcl::TextAlign::Center: return SS_CENTER;
      case vcl::TextAlign::Right: return SS_RIGHT;
      default: return label_.WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP;
    }
  }
  // Without SS_NOTIFY a static control sends no STN_CLICKED or STN_DBLCLK, and Reflected would
  // have nothing to pass on to the label.
  WindowKind Kind() override { return {L"Static", SS_NOTIFY | AlignStyle(), 0}; }
  bool SyncOwn(Prop what) override {
    if (what != Prop::Style) return false;
    LONG_PTR style = GetWindowLongPtrW(Hwnd(), GWL_STYLE);
    // SS_TYPEMASK covers just the type bits, so SS_NOTIFY and the window's visible and enabled
    // state survive. The old type must be cleared first: SS_LEFT is 0, and or-ing it onto SS_RIGHT
    // would leave the text on the right.
    SetWindowLongPtrW(Hwnd(), GWL_STYLE, (style & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | AlignStyle());
    // Changing the style word draws nothing by itself. The background is erased too, since the old
    // text may stand where the new text does not.
    InvalidateRect(Hwnd(), nullptr, TRUE);
    return true;
  }
  bool Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg == WM_COMMAND && HIWORD(wp) == STN_CLICKED) {
      label_.Click();
      return true;
    }
    if (msg == WM_COMMAND && HIWORD(wp) == STN_DBLCLK) {
      label_.DblClick();
      return true;
    }
    return WinPeer::Reflected(msg, wp, lp, result);
  }

 private:
  vcl::Label& label_;
};

// ---------------------------------------------------------------- buttons

class ButtonPeer : public WinPeer {
 public:
  ButtonPeer(Win32Platform& p, vcl::Button& c) : WinPeer(p, c), button_(c) {}

 protected:
  WindowKind Kind() override {
    return {L"Button", static_cast<DWORD>(WS_TABSTOP | (button_.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)), 0};
  }
  bool Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
      // A click on a disabled model is dropped but still counts as handled, so it does not go on
      // to the base class.
      if (button_.Enabled()) button_.Click();
      return true;
    }
    return WinPeer::Reflected(msg, wp, lp, result);
  }

 private:
  vcl::Button& button_;
};

// Check boxes and radio buttons: the window never checks itself, the model says what is checked.
class CheckPeer : public WinPeer {
 public:
  CheckPeer(Win32Platform& p, vcl::CheckBox& c) : WinPeer(p, c), box_(c) {}

 protected:
  WindowKind Kind() override {
    // The radio button is a derived kind of check box, so the actual type is looked up at
    // creation. Neither style is one of the AUTO styles: a click sends BN_CLICKED and leaves the
    // mark as it was.
    bool radio = dynamic_cast<vcl::RadioButton*>(&box_) != nullptr;
    return {L"Button", static_cast<DWORD>(WS_TABSTOP | (radio ? BS_RADIOBUTTON : BS_CHECKBOX)), 0};
  }
  // SyncOwn calls this again for each change of Prop::Checked, so it must stay free of steps that
  // belong to creation only.
  void AfterCreate() override { SendMessageW(Hwnd(), BM_SETCHECK, box_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0); }
  bool SyncOwn(Prop what) override {
    if (what != Prop::Checked) return false;
    AfterCreate();
    return true;
  }
  bool Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
      // Only the model is told here. The mark on screen changes when Prop::Checked arrives in
      // SyncOwn and BM_SETCHECK is sent.
      if (box_.Enabled()) box_.Click();
      return true;
    }
    return WinPeer::Reflected(msg, wp, lp, result);
  }

 private:
  vcl::CheckBox& box_;
};

// A frame with a caption, drawn by the system's button class. It has no WS_TABSTOP, so the Tab key
// does not stop at it, and it leaves all messages and properties to WinPeer.
class GroupBoxPeer : public WinPeer {
 public:
  GroupBoxPeer(Win32Platform& p, vcl::GroupBox& c) : WinPeer(p, c) {}

 protected:
  WindowKind Kind() override { return {L"Button", BS_GROUPBOX, 0}; }
};

// ---------------------------------------------------------------- Edit

class EditPeer : public WinPeer {
 public:
  EditPeer(Win32Platform& p, vcl::Edit& c) : WinPeer(p, c), edit_(c) {}

  // Answers with the live selection of the control. False means there is no answer from the
  // window, either because it does not exist yet or because SyncOwn is just reading the model's
  // stored values; the outputs are then left untouched.
  bool GetSelection(int& start, int& length) override {
    if (!Hwnd() || readingModel_) return false;
    DWORD s = 0, e = 0;
    SendMessageW(Hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    std::wstring text = Wide(WindowText(Hwnd()));
    // The model counts UTF-8 bytes, the control UTF-16 units.
    start = Utf8Offset(text, static_cast<int>(s));
    length = Utf8Offset(text, static_cast<int>(e)) - start;
    return true;
  }

 protected:
  WindowKind Kind() override {
    // ES_READONLY counts only at creation; later changes go through EM_SETREADONLY in SyncOwn.
    return {L"Edit", static_cast<DWORD>(WS_TABSTOP | ES_AUTOHSCROLL | (edit_.ReadOnly() ? ES_READONLY : 0)),
            WS_EX_CLIENTEDGE};
  }
  bool SyncOwn(Prop what) override {
    HWND h = Hwnd();
    switch (what) {
      case Prop::Text:
        // The user's own typing comes back from the model unchanged: the control keeps its caret.
        if (WindowText(h) != edit_.Text()) {
          // SetWindowTextW makes the control send EN_CHANGE, which Reflected ignores while
          // Syncing() holds, so the text is not reported back as typing.
          SetWindowTextW(h, Wide(edit_.Text()).c_str());
          // Setting the text moves the caret to the front; an empty selection at the end puts it
          // behind the last character.
          int end = GetWindowTextLengthW(h);
          SendMessageW(h, EM_SETSEL, static_cast<WPARAM>(end), end);
        }
        return true;
      case Prop::ReadOnly:
        SendMessageW(h, EM_SETREADONLY, edit_.ReadOnly(), 0);
        return true;
      case Prop::Selection: {
        // The model's stored selection is read with the window's own answer switched off.
        readingModel_ = true;
        // Both values must be read while the flag is set. Otherwise GetSelection could answer with
        // the control's current selection, and the new one would never reach the window.
        int start = edit_.SelStart(), length = edit_.SelLength();
        readingModel_ = false;
        std::string text = WindowText(h);
        // The reverse of GetSelection: byte offsets become UTF-16 units, each end on its own. A
        // negative length counts as an empty selection at start.
        int from = Utf16Offset(text, start), to = Utf16Offset(text, start + std::max(0, length));
        SendMessageW(h, EM_SETSEL, static_cast<WPARAM>(from), to);
        return true;
      }
      default:
        return false;
    }
  }
  bool Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE) {
      // Reports the whole text on each edit, but only when the change came from the user and not
      // from a sync.
      if (!Syncing()) edit_.UserTextChanged(WindowText(Hwnd()));
      return true;
    }
    return WinPeer::Reflected(msg, wp, lp, result);
  }

 private:
  vcl::Edit& edit_;
  bool readingModel_ = false;
};

// ---------------------------------------------------------------- ComboBox

class ComboPeer : public WinPeer {
 public:
  ComboPeer(Win32Platform& p, vcl::ComboBox& c) : WinPeer(p, c), combo_(c) {}

 protected:
  WindowKind Kind() override {
    return {L"ComboBox",
            static_cast<DWORD>(WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL |
                               (combo_.DropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN)),
            0};
  }
  // Makes room for 1 to 12 rows of 14 pixels below an edit field of at least 21. With Height 21,
  // three items give 21 + 42 + 4 = 67, an empty list still gets 39, and thirty items stop at 193.
  RECT WindowRect() override {
    // The window's height includes the dropped-down list.
    RECT r = WinPeer::WindowRect();
    int items = std::clamp(static_cast<int>(combo_.Items().size()), 1, 12);
    r.bottom = r.top + std::max(combo_.Height(), 21) + items * 14 + 4;
    return r;
  }
  void AfterCreate() override {
    FillItems();
    // An ItemIndex of -1 clears the selection and the edit field as well, so the free text below
    // has to be written after this message.
    SendMessageW(Hwnd(), CB_SETCURSEL, static_cast<WPARAM>(combo_.ItemIndex()), 0);
    if (!combo_.DropDownList && combo_.ItemIndex() < 0) SetWindowTextW(Hwnd(), Wide(combo_.Text()).c_str());
  }
  // Empties and refills the list, which also loses the selection; both callers send ItemIndex
  // again afterwards. Each converted string lives until its SendMessageW returns, which is enough
  // because the control stores its own copy.
  void FillItems() {
    HWND h = Hwnd();
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : combo_.Items())
      SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
  }
  bool SyncOwn(Prop what) override {
    switch (what) {
      case Prop::Items:
        FillItems();
        SendMessageW(Hwnd(), CB_SETCURSEL, static_cast<WPARAM>(combo_.ItemIndex()), 0);
        // The window's height depends on the number of items, so it is placed anew after each
        // refill.
        PlaceWindow();
        return true;
      case Prop::ItemIndex:
        SendMessageW(Hwnd(), CB_SETCURSEL, static_cast<WPARAM>(combo_.ItemIndex()), 0);
        return true;
      case Prop::Text:
        // A drop-down list has no editable text; its caption follows the selected item. For the
        // editable kind, equal text is not written again, which keeps the caret where the user
        // left it.
        if (!combo_.DropDownList && WindowText(Hwnd()) != combo_.Text())
          SetWindowTextW(Hwnd(), Wide(combo_.Text()).c_str());
        return true;
      default:
        return false;
    }
  }
  bool Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg == WM_COMMAND && HIWORD(wp) == CBN_SELCHANGE) {
      // The new index is taken from the control, as the notification does not carry it.
      if (!Syncing()) combo_.UserSelect(static_cast<int>(SendMessageW(Hwnd(), CB_GETCURSEL, 0, 0)));
      return true;
    }
    if (msg == WM_COMMAND && HIWORD(wp) == CBN_EDITCHANGE) {
      if (!Syncing()) combo_.UserTextChanged(WindowText(Hwnd()));
      return true;
    }
    return WinPeer::Reflected(msg, wp, lp, result);
  }

 private:
  vcl::ComboBox& combo_;
};

// ---------------------------------------------------------------- ListBox, CheckListBox

class ListBoxPeer : public WinPeer {
 public:
  ListBoxPeer(Win32Platform& p, vcl::ListBox& c) : WinPeer(p, c), list_(c) {}

  // Zero means the height is unknown, either because there is no window yet or because the control
  // reports an error.
  int ItemHeight() override {
    if (!Hwnd()) return 0;
    LRESULT h = SendMessageW(Hwnd(), LB_GETITEMHEIGHT, 0, 0);
    return h == LB_ERR ? 0 : static_cast<int>(h);
  }

 protected:
  // Lets a derived list add its own styles. Kind asks for them before the window exists, so an
  // override may rely on the model but not on Hwnd().
  virtual DWORD ExtraStyle() const { return 0; }
  WindowKind Kind() override {
    return {L"ListBox",
            static_cast<DWORD>(WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_USETABSTOPS |
                               ExtraStyle()),
            WS_EX_CLIENTEDGE};
  }
  void AfterCreate() override {
    // LB_SETTABSTOPS works only because Kind includes LBS_USETABSTOPS.
    SetTabStops();
    FillItems();
  }
  // The tab width is in dialog units, as the list box takes it: the list box turns it into
  // pixels from its font's average character width (a quarter of it per unit).
  void SetTabStops() {
    // A single stop is repeated by the list box at that distance across the line. With a width of
    // 0 or less, a count of 0 restores the control's default stops.
    int width = list_.TabWidth();
    if (width > 0)
      SendMessageW(Hwnd(), LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&width));
    else
      SendMessageW(Hwnd(), LB_SETTABSTOPS, 0, 0);
    InvalidateRect(Hwnd(), nullptr, TRUE);
  }
  // Refills the list with drawing switched off, so a long list does not flicker, and keeps the
  // scroll position. The first visible row is read before the reset, which would set it back to 0.
  void FillItems() {
    HWND h = Hwnd();
    int top = static_cast<int>(SendMessageW(h, LB_GETTOPINDEX, 0, 0));
    SendMessageW(h, WM_SETREDRAW, FALSE, 0);
    SendMessageW(h, LB_RESETCONTENT, 0, 0);
    for (const std::string& item : list_.Items())
      SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
    SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(list_.ItemIndex()), 0);
    // This comes after LB_SETCURSEL, since selecting an item can scroll it into view and would
    // undo the restored position.
    SendMessageW(h, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, top)), 0);
    SendMessageW(h, WM_SETREDRAW, TRUE, 0);
    // Nothing was painted while redraw was off, so the whole list is asked to repaint now.
    InvalidateRect(h, nullptr, TRUE);
  }
  bool SyncOwn(Prop what) override {
    switch (what) {
      case Prop::Items:
        FillItems();
        return true;
      case Prop::ItemIndex:
        SendMessageW(Hwnd(), LB_SETCURSEL, static_cast<WPARAM>(list_.ItemIndex()), 0);
        return true;
      // The tab width is the part of the list's look that can change after creation, so a Style
      // change comes down to new tab stops.
      case Prop::Style:
        SetTabStops();
        return true;
      case Prop::Text:
        return true;  // a list has no caption of its own
      default:
        return false;
    }
  }
  bool Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg == WM_COMMAND && HIWORD(wp) == LBN_SELCHANGE) {
      if (!Syncing()) list_.UserSelect(static_cast<int>(SendMessageW(Hwnd(), LB_GETCURSEL, 0, 0)));
      return true;
    }
    if (msg == WM_COMMAND && HIWORD(wp) == LBN_DBLCLK) {
      list_.DblClick();
      return true;
    }
    return WinPeer::Reflected(msg, wp, lp, result);
  }

  vcl::ListBox& list_;
};

// An owner-drawn list box with a check mark in front of every item.
class CheckListPeer : public ListBoxPeer {
 public:
  CheckListPeer(Win32Platform& p, vcl::CheckListBox& c) : ListBoxPeer(p, c), checks_(c) {}

 protected:
  // LBS_HASSTRINGS is needed along with owner drawing: without it the list box would store the
  // pointers given to LB_ADDSTRING, and FillItems passes temporary strings that are gone after the
  // call.
  DWORD ExtraStyle() const override { return LBS_OWNERDRAWFIXED | LBS_HASSTRINGS; }
  // Comes from the model and not from the window, so it can already answer WM_MEASUREITEM, which a
  // list of fixed row height sends while it is being created.
  int ItemHeight() const { return std::max(checks_.ItemHeight, 14); }
  // Rows are at least 14 high, so the box is 13 and leaves at least one pixel of the row free.
  int BoxSize() const { return std::min(13, ItemHeight() - 1); }
  bool SyncOwn(Prop what) override {
    if (what == Prop::Checked) {
      // No erase is needed, as Draw fills the whole row itself; skipping it avoids flicker.
      InvalidateRect(Hwnd(), nullptr, FALSE);
      return true;
    }
    return ListBoxPeer::SyncOwn(what);
  }
  bool Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg == WM_MEASUREITEM) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = static_cast<UINT>(ItemHeight());
      result = TRUE;
      return true;
    }
    if (msg == WM_DRAWITEM) {
      Draw(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      result = TRUE;
      return true;
    }
    return ListBoxPeer::Reflected(msg, wp, lp, result);
  }
  // Toggles a check mark by mouse or by the space bar. The second press of a quick pair arrives as
  // WM_LBUTTONDBLCLK, so both messages are taken; otherwise fast clicking would lose every other
  // toggle.
  bool Handle(UINT msg, WPARAM& wp, LPARAM& lp, LRESULT& result) override {
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
      // Read as a signed value, since mouse coordinates can be negative.
      int x = static_cast<short>(LOWORD(lp));
      // The item is looked up before the list box handles the press, because that can scroll the
      // list and put another item under the mouse.
      LRESULT hit = SendMessageW(Hwnd(), LB_ITEMFROMPOINT, 0, lp);
      int index = static_cast<int>(LOWORD(hit));
      bool outside = HIWORD(hit) != 0;
      result = CallBase(msg, wp, lp);
      // Draw puts the box at 2 to 15 pixels from the left, and the test accepts x up to 16, a
      // small margin on either side. Clicks further right just select the item.
      if (!outside && x < BoxSize() + 4) checks_.UserToggle(index);
      return true;
    }
    if (msg == WM_CHAR && wp == ' ') {
      int index = static_cast<int>(SendMessageW(Hwnd(), LB_GETCURSEL, 0, 0));
      // With no current item the index is LB_ERR, which is negative, and nothing is toggled.
      if (index >= 0) checks_.UserToggle(index);
      result = 0;
      return true;
    }
    return ListBoxPeer::Handle(msg, wp, lp, result);
  }

 private:
  // Paints the complete row on each request, whatever part of its state has changed. That also
  // keeps the focus rectangle right, since DrawFocusRect inverts pixels and a second call on an
  // old one would remove it.
  void Draw(const DRAWITEMSTRUCT& di) {
    HDC dc = di.hDC;
    RECT r = di.rcItem;
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    // An empty list that has the focus asks for item -1; there is only background to draw.
    if (di.itemID == static_cast<UINT>(-1)) return;
    int index = static_cast<int>(di.itemID);
    // Items the model keeps the user from toggling are drawn greyed.
    bool enabled = checks_.Enabled() && (index >= static_cast<int>(checks_.ItemEnabled.size()) ||
                                         checks_.ItemEnabled[static_cast<size_t>(index)]);
    int box = BoxSize();
    // Centres the box in the row: a row of 20 leaves (20 - 13) / 2 = 3 pixels above it.
    RECT check{r.left + 2, r.top + (r.bottom - r.top - box) / 2, 0, 0};
    check.right = check.left + box;
    check.bottom = check.top + box;
    DrawFrameControl(dc, &check, DFC_BUTTON,
                     DFCS_BUTTONCHECK | DFCS_FLAT | (checks_.Checked(index) ? DFCS_CHECKED : 0) |
                         (enabled ? 0 : DFCS_INACTIVE));
    RECT text{check.right + 3, r.top, r.right, r.bottom};
    bool selected = (di.itemState & ODS_SELECTED) != 0;

    // Only the caption area takes the highlight colour; the check box keeps the window background.
    FillRect(dc, &text, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const auto& items = checks_.Items();
    // An index beyond the model's items gives an empty caption instead of a read past the end.
    std::wstring caption = index < static_cast<int>(items.size()) ? Wide(items[static_cast<size_t>(index)]) : L"";
    RECT inner = text;
    inner.left += 2;
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &inner,
              DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | DT_NOPREFIX);
    // Comes last, so that neither the fill nor the text covers it.
    if (di.itemState & ODS_FOCUS) DrawFocusRect(dc, &text);
  }

  vcl::CheckListBox& checks_;
};

// ---------------------------------------------------------------- Bevel, ProgressBar

// Etched frames and lines; drawn under the other controls and see-through.
class BevelPeer : public WinPeer {
 public:
  BevelPeer(Win32Platform& p, vcl::Bevel& c) : WinPeer(p, c), bevel_(c) {}

 protected:
  WindowKind Kind() override {
    // Shapes not named below keep the full frame. Opposite lines share one style, and WindowRect
    // decides at which edge they appear.
    DWORD kind = SS_ETCHEDFRAME;
    switch (bevel_.Shape) {
      case vcl::BevelShape::TopLine:
      case vcl::BevelShape::BottomLine: kind = SS_ETCHEDHORZ; break;
      case vcl::BevelShape::LeftLine:
      case vcl::BevelShape::RightLine: kind = SS_ETCHEDVERT; break;
      case vcl::BevelShape::Spacer: kind = SS_LEFT; break;
      default: break;
    }
    return {L"Static", kind, WS_EX_TRANSPARENT};
  }
  // Shrinks the window to a strip of 2 pixels at the wanted edge. A bevel from top 10 to bottom 60
  // becomes 10 to 12 for TopLine and 58 to 60 for BottomLine.
  RECT WindowRect() override {
    RECT r = WinPeer::WindowRect();
    // The static control draws its line along its top or left edge.
    switch (bevel_.Shape) {
      case vcl::BevelShape::TopLine: r.bottom = r.top + 2; break;
      case vcl::BevelShape::BottomLine: r.top = r.bottom - 2; break;
      case vcl::BevelShape::LeftLine: r.right = r.left + 2; break;
      case vcl::BevelShape::RightLine: r.left = r.right - 2; break;
      default: break;
    }
    return r;
  }
  void AfterCreate() override {
    SetWindowTextW(Hwnd(), L"");
    // At the bottom of the z-order the bevel cannot cover its sibling controls.
    SetWindowPos(Hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (bevel_.Shape == vcl::BevelShape::Spacer) ShowWindow(Hwnd(), SW_HIDE);
  }
  bool SyncOwn(Prop what) override {
    if (what == Prop::Text) return true;
    // A spacer was hidden in AfterCreate. Claiming the Visible change here keeps it from being
    // shown again.
    if (what == Prop::Visible && bevel_.Shape == vcl::BevelShape::Spacer) return true;
    return false;
  }

 private:
  vcl::Bevel& bevel_;
};

// Shows the model's range and position in the system's progress bar; it takes no input of its own.
class ProgressPeer : public WinPeer {
 public:
  ProgressPeer(Win32Platform& p, vcl::ProgressBar& c) : WinPeer(p, c), bar_(c) {}

 protected:
  WindowKind Kind() override { return {PROGRESS_CLASSW, 0, 0}; }
  void AfterCreate() override {
    // The range has to come first, because the control limits the position to the range it has at
    // that moment.
    SendMessageW(Hwnd(), PBM_SETRANGE32, static_cast<WPARAM>(bar_.Min()), bar_.Max());
    SendMessageW(Hwnd(), PBM_SETPOS, static_cast<WPARAM>(bar_.Position()), 0);
  }
  bool SyncOwn(Prop what) override {
    if (what == Prop::Position) {
      // Sends the range along with the position, so a changed Min or Max is picked up as well.
      AfterCreate();
      return true;
    }
    return what == Prop::Text;
  }

 private:
  vcl::ProgressBar& bar_;
};

}  // namespace

// The peer classes are local to this file, so these functions are the way to create them from
// outside. The caller owns the peer it gets.
std::unique_ptr<WinPeer> MakeLabelPeer(Win32Platform& p, vcl::Label& c) { return std::make_unique<LabelPeer>(p, c); }
std::unique_ptr<WinPeer> MakeButtonPeer(Win32Platform& p, vcl::Button& c) { return std::make_unique<ButtonPeer>(p, c); }
// Serves radio buttons too; CheckPeer tells them apart by their actual type.
std::unique_ptr<WinPeer> MakeCheckPeer(Win32Platform& p, vcl::CheckBox& c) { return std::make_unique<CheckPeer>(p, c); }
std::unique_ptr<WinPeer> MakeGroupBoxPeer(Win32Platform& p, vcl::GroupBox& c) {
  return std::make_unique<GroupBoxPeer>(p, c);
}
std::unique_ptr<WinPeer> MakeEditPeer(Win32Platform& p, vcl::Edit& c) { return std::make_unique<EditPeer>(p, c); }
std::unique_ptr<WinPeer> MakeComboPeer(Win32Platform& p, vcl::ComboBox& c) { return std::make_unique<ComboPeer>(p, c); }
std::unique_ptr<WinPeer> MakeListBoxPeer(Win32Platform& p, vcl::ListBox& c) {
  return std::make_unique<ListBoxPeer>(p, c);
}
std::unique_ptr<WinPeer> MakeCheckListPeer(Win32Platform& p, vcl::CheckListBox& c) {
  return std::make_unique<CheckListPeer>(p, c);
}
std::unique_ptr<WinPeer> MakeBevelPeer(Win32Platform& p, vcl::Bevel& c) { return std::make_unique<BevelPeer>(p, c); }
std::unique_ptr<WinPeer> MakeProgressPeer(Win32Platform& p, vcl::ProgressBar& c) {
  return std::make_unique<ProgressPeer>(p, c);
}

}  // namespace win32
