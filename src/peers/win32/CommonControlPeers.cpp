// Peers on the common controls: the report list view, the tool bar, the tab control with its
// sheets, and the tree view.
#include "platform/win32/WinApi.h"

#include <algorithm>

#include "peers/win32/Dib.h"
#include "peers/win32/PeerKinds.h"
#include "platform/win32/WinText.h"

namespace win32 {

using platform::Prop;

namespace {

// Private messages that a peer posts so the work runs after the current message has finished.
constexpr UINT kSelectionSettled = WM_APP + 2;
constexpr UINT kRebuildButtons = WM_APP + 3;
// Button i gets command id 1000 + i, and Reflected subtracts it again: command 1003 is button 3.
constexpr int kFirstToolButtonId = 1000;

// ---------------------------------------------------------------- ListView

class ListViewPeer : public WinPeer {
 public:
  ListViewPeer(Win32Platform& p, vcl::ListView& c) : WinPeer(p, c), list_(c) {}

  // The height of a row as drawn (text and small images); known once there is a row.
  int ItemHeight() override {
    if (!Hwnd() || SendMessageW(Hwnd(), LVM_GETITEMCOUNT, 0, 0) <= 0) return 0;
    RECT r{};
    // The message reads from left which rectangle is wanted, then overwrites the whole structure
    // with the bounds of row 0.
    r.left = LVIR_BOUNDS;
    if (!SendMessageW(Hwnd(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r))) return 0;
    return static_cast<int>(r.bottom - r.top);
  }

 protected:
  WindowKind Kind() override {
    // Owner data: the native list holds the number of rows and asks for a cell when it draws it,
    // so a list of many rows is neither copied into the control nor inserted row by row.
    DWORD style = WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDATA;
    if (!list_.ColumnClick) style |= LVS_NOSORTHEADER;
    if (!list_.ReadOnly) style |= LVS_EDITLABELS;
    return {WC_LISTVIEWW, style, static_cast<DWORD>(list_.BevelWidth > 0 ? WS_EX_CLIENTEDGE : 0)};
  }
  void AfterCreate() override {
    DWORD ex = LVS_EX_DOUBLEBUFFER | (list_.RowSelect ? LVS_EX_FULLROWSELECT : 0);
    // The same bits serve as mask and value, so other extended styles stay as they are.
    SendMessageW(Hwnd(), LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
    SetImages();
    SetColumns();
    SetItems();
  }
  void SetImages() {
    // The control is given the new list before images_ takes it over, so the old one is let go
    // only when the control no longer uses it. With LVS_SHAREIMAGELISTS the control does not
    // destroy the list itself, which leaves ownership with this peer.
    ImageListHandle next;
    if (list_.SmallImages()) next = CreateImageList(*list_.SmallImages());
    SendMessageW(Hwnd(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(next.Get()));
    images_ = std::move(next);
  }
  void SetColumns() {
    HWND h = Hwnd();
    // Deletes column 0 until the message fails, which means none is left.
    while (SendMessageW(h, LVM_DELETECOLUMN, 0, 0)) {
    }
    int i = 0;
    for (const vcl::ListColumn& col : list_.Columns()) {
      std::wstring text = Wide(col.Caption);
      LVCOLUMNW c{};
      c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      c.cx = col.Width;
      c.pszText = text.data();
      // The subitem number equals the column index; FillCell relies on this to find the cell's
      // text.
      c.iSubItem = i;
      SendMessageW(h, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
      ++i;
    }
  }
  void SetItems() {
    HWND h = Hwnd();
    // The cached row must be forgotten even if the count is unchanged, because its contents may
    // differ. The selection follows the count, since a row index means nothing to the control
    // before it knows that many rows.
    cachedRow_ = -1;
    SendMessageW(h, LVM_SETITEMCOUNT, static_cast<WPARAM>(list_.RowCount()), 0);
    SetSelection();
    InvalidateRect(h, nullptr, TRUE);
  }
  // The row the list asks about; the cells of one row are asked for one after another.
  const vcl::ListItem& RowAt(int row) {
    // Drawing a row with five columns asks five times but fetches the row from the model once. The
    // returned reference holds that row only until another one is asked for.
    if (row != cachedRow_) {
      cached_ = list_.Row(row);
      cachedRow_ = row;
    }
    return cached_;
  }
  // The text and image of a cell the list is about to draw.
  void FillCell(LVITEMW& item) {
    // The control may ask for a row the model no longer has while its count is behind; the item is
    // then left untouched.
    if (item.iItem < 0 || item.iItem >= list_.RowCount()) return;
    const vcl::ListItem& row = RowAt(item.iItem);
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
      // A named empty string lets cell be a reference in every case, without a copy.
      static const std::string kNone;
      const size_t sub = item.iSubItem > 0 ? static_cast<size_t>(item.iSubItem) : 0;
      // Column 0 is the caption and column n is SubItems[n - 1]. A row may be shorter than the
      // column list: with one subitem, column 3 fails 3 <= 1 and draws as empty.
      const std::string& cell = sub == 0 ? row.Caption : (sub <= row.SubItems.size() ? row.SubItems[sub - 1] : kNone);
      const std::wstring text = Wide(cell);
      // One place is kept for the terminator: a buffer of 260 takes at most 259 characters. The
      // check for cchTextMax > 0 above keeps the subtraction from wrapping around.
      const size_t n = std::min(text.size(), static_cast<size_t>(item.cchTextMax) - 1);
      std::copy_n(text.begin(), n, item.pszText);
      item.pszText[n] = L'\0';
    }
    // A row without an icon says so; left out, the list would draw image 0 for it.
    if (item.mask & LVIF_IMAGE) item.iImage = row.ImageIndex >= 0 ? row.ImageIndex : I_IMAGENONE;
  }
  void SetSelection() {
    HWND h = Hwnd();
    LVITEMW clear{};
    clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Index -1 addresses all rows; a zero state under this mask clears both selection and focus. A
    // negative model selection leaves it at that.
    SendMessageW(h, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    int sel = list_.Selected();
    if (sel >= 0) {
      LVITEMW set{};
      set.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      set.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(h, LVM_SETITEMSTATE, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&set));
      SendMessageW(h, LVM_ENSUREVISIBLE, static_cast<WPARAM>(sel), FALSE);
    }
  }
  bool SyncOwn(Prop what) override {
    switch (what) {
      case Prop::Columns: SetColumns(); return true;
      case Prop::ListItems: SetItems(); return true;
      case Prop::Selection: SetSelection(); return true;
      case Prop::Images: SetImages(); InvalidateRect(Hwnd(), nullptr, TRUE); return true;
      // Claimed with nothing to do, as a list view shows no window text.
      case Prop::Text: return true;
      default: return false;
    }
  }
  bool Handle(UINT msg, WPARAM& wp, LPARAM& lp, LRESULT& result) override {
    if (msg == kSelectionSettled) {
      // Cleared before the model is told, so a selection change made by its handler can post a new
      // message.
      settlePosted_ = false;
      // Searching from -1 gives the first selected row, or -1 if none is. The comparison below
      // keeps the model from hearing of a selection it already has.
      int sel = static_cast<int>(SendMessageW(Hwnd(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
      if (sel != list_.Selected()) list_.UserSelect(sel);
      result = 0;
      return true;
    }
    return WinPeer::Handle(msg, wp, lp, result);
  }
  bool Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg != WM_NOTIFY) return WinPeer::Reflected(msg, wp, lp, result);
    auto* nm = reinterpret_cast<NMHDR*>(lp);
    switch (nm->code) {
      // The exclusive or is nonzero only if the selected bit changed, so a pure focus move posts
      // nothing. Changes made while the peer is syncing are ignored, since they came from the
      // model. If posting fails, the flag stays false and the next change tries again.
      case LVN_ITEMCHANGED: {
        auto* lv = reinterpret_cast<NMLISTVIEW*>(lp);
        // A click deselects one row and selects another: the model hears the settled state once.
        if (!Syncing() && (lv->uChanged & LVIF_STATE) && ((lv->uOldState ^ lv->uNewState) & LVIS_SELECTED) &&
            !settlePosted_)
          settlePosted_ = PostMessageW(Hwnd(), kSelectionSettled, 0, 0) != FALSE;
        return true;
      }
      case LVN_GETDISPINFOW:
        FillCell(reinterpret_cast<NMLVDISPINFOW*>(lp)->item);
        return true;
      case NM_DBLCLK: {
        auto* ia = reinterpret_cast<NMITEMACTIVATE*>(lp);
        // A double click below the last row arrives with index -1.
        if (ia->iItem >= 0) list_.UserDoubleClick(ia->iItem);
        return true;
      }
      case LVN_ENDLABELEDITW: {
        auto* di = reinterpret_cast<NMLVDISPINFOW*>(lp);
        int row = di->item.iItem;
        // The text is null when the user cancelled the edit.
        if (di->item.pszText && row >= 0 && row < list_.RowCount()) {
          // Edits a copy of the whole row, so its other cells and its icon survive the change.
          vcl::ListItem item = list_.Row(row);
          item.Caption = Utf8(di->item.pszText, wcslen(di->item.pszText));
          list_.SetItem(row, item);
        }
        result = FALSE;  // the model has the text; the rebuilt row shows it
        return true;
      }
      default:
        return false;
    }
  }

 private:
  vcl::ListView& list_;
  ImageListHandle images_;
  // True from the posting of kSelectionSettled until it is handled, which limits the queue to one
  // such message.
  bool settlePosted_ = false;
  // -1 means no row is cached.
  int cachedRow_ = -1;
  vcl::ListItem cached_;
};

// ---------------------------------------------------------------- ToolBar

class ToolBarPeer : public WinPeer {
 public:
  ToolBarPeer(Win32Platform& p, vcl::ToolBar& c) : WinPeer(p, c), bar_(c) {}

  // Throws away all native buttons and makes them anew from the model, so callers need not say
  // what changed. Without a window it does nothing; AfterCreate calls it again once there is one.
  void Rebuild() {
    HWND h = Hwnd();
    if (!h) return;
    SyncScope sync(*this);
    while (SendMessageW(h, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageW(h, TB_DELETEBUTTON, 0, 0);
    SendMessageW(h, TB_SETBITMAPSIZE, 0, MAKELONG(bar_.Images ? bar_.Images->Width : 16, bar_.Images ? bar_.Images->Height : 16));
    std::vector<std::wstring> texts;
    // Reserving keeps push_back from moving the strings, so the pointers handed to the bar stay
    // valid through the loop.
    texts.reserve(static_cast<size_t>(bar_.ButtonCount()));
    for (int i = 0; i < bar_.ButtonCount(); ++i) {
      vcl::ToolButton* b = bar_.Buttons(i);
      texts.push_back(Wide(b->Caption()));
      TBBUTTON tb{};
      // An image index without an image list counts as no image.
      tb.iBitmap = b->ImageIndex >= 0 && bar_.Images ? b->ImageIndex : I_IMAGENONE;
      tb.idCommand = kFirstToolButtonId + i;
      // A hidden button is still added, which keeps native positions and command ids in step with
      // the model's indices.
      tb.fsState = static_cast<BYTE>((b->Enabled() ? TBSTATE_ENABLED : 0) | (b->Visible() ? 0 : TBSTATE_HIDDEN));
      tb.fsStyle = static_cast<BYTE>(BTNS_BUTTON | (bar_.ShowCaptions ? BTNS_SHOWTEXT : 0));
      tb.iString = bar_.ShowCaptions ? reinterpret_cast<INT_PTR>(texts.back().c_str()) : -1;
      SendMessageW(h, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&tb));
    }
    SendMessageW(h, TB_SETBUTTONSIZE, 0, MAKELONG(bar_.ButtonWidth, bar_.ButtonHeight));
    InvalidateRect(h, nullptr, TRUE);
  }

 protected:
  WindowKind Kind() override {
    return {TOOLBARCLASSNAMEW,
            static_cast<DWORD>(TBSTYLE_FLAT | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER |
                               (bar_.ShowCaptions ? TBSTYLE_LIST : 0)),
            0};
  }
  void AfterCreate() override {
    // Has to come before the first button is added: it tells the control which layout of TBBUTTON
    // to expect.
    SendMessageW(Hwnd(), TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    if (bar_.ShowCaptions) SendMessageW(Hwnd(), TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
    SetImages();
    Rebuild();
  }
  void SetImages() {
    ImageListHandle next;
    if (bar_.Images) next = CreateImageList(*bar_.Images);
    SendMessageW(Hwnd(), TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(next.Get()));
    // The old list is replaced only after the bar has been given the new one.
    images_ = std::move(next);
  }
  bool SyncOwn(Prop what) override {
    switch (what) {
      // Buttons are rebuilt as well, because whether a button has an image depends on the bar
      // having a list.
      case Prop::Images: SetImages(); Rebuild(); return true;
      case Prop::Items: Rebuild(); return true;
      case Prop::Text: return true;
      default: return false;
    }
  }
  bool Handle(UINT msg, WPARAM& wp, LPARAM& lp, LRESULT& result) override {
    if (msg == kRebuildButtons) {
      Rebuild();
      result = 0;
      return true;
    }
    return WinPeer::Handle(msg, wp, lp, result);
  }
  bool Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg == WM_COMMAND) {
      // The low word carries the command id, from which the button's index is recovered.
      int index = static_cast<int>(LOWORD(wp)) - kFirstToolButtonId;
      if (vcl::ToolButton* b = bar_.Buttons(index); b && b->Enabled()) b->Click();
      return true;
    }
    return WinPeer::Reflected(msg, wp, lp, result);
  }

 private:
  vcl::ToolBar& bar_;
  ImageListHandle images_;
};

// A tool button has no window: the tool bar's window shows it, and is rebuilt when it changes.
class ToolButtonPeer : public platform::Peer {
 public:
  explicit ToolButtonPeer(vcl::ToolButton& b) : button_(b) {
    if (WinPeer* bar = WinPeer::Of(b.Parent())) {
      // The window handle is stored because the destructor can no longer rely on the button's
      // parent. It stays null if the parent has no peer, and then nothing is posted.
      bar_ = bar->Hwnd();
      Sync(Prop::Items);
    }
  }
  ~ToolButtonPeer() override {
    // The button is half destroyed: the bar rebuilds itself later from what the model still has.
    if (bar_ && IsWindow(bar_)) PostMessageW(bar_, kRebuildButtons, 0, 0);
  }
  void Sync(Prop) override {
    // Any change to one button rebuilds the entire bar. The cast makes this a no-op under a parent
    // that is not a tool bar.
    if (auto* bar = dynamic_cast<ToolBarPeer*>(WinPeer::Of(button_.Parent()))) bar->Rebuild();
  }

 private:
  vcl::ToolButton& button_;
  HWND bar_ = nullptr;
};

// ---------------------------------------------------------------- PageControl, TabSheet

class PageControlPeer : public WinPeer {
 public:
  PageControlPeer(Win32Platform& p, vcl::PageControl& c) : WinPeer(p, c), pages_(c) {}

  RECT DisplayRect() {
    // Before the window exists, the control's model size stands in for the page area.
    RECT r{0, 0, pages_.Width(), pages_.Height()};
    if (Hwnd()) {
      GetClientRect(Hwnd(), &r);
      // FALSE turns the window's rectangle into the area left for a page, with the tabs and
      // borders taken off.
      SendMessageW(Hwnd(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    }
    return r;
  }
  // Recreates the tabs from the model's pages. Deleting them loses the native selection, so the
  // active page is set again after the insertions, and the sheets are placed last because the tabs
  // determine the space they get.
  void RebuildTabs() {
    HWND h = Hwnd();
    if (!h) return;
    SyncScope sync(*this);
    SendMessageW(h, TCM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < pages_.PageCount(); ++i) {
      std::wstring text = Wide(pages_.Pages(i)->Caption());
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text.data();
      SendMessageW(h, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(h, TCM_SETCURSEL, static_cast<WPARAM>(pages_.ActivePageIndex()), 0);
    PlaceSheets();
  }
  void PlaceSheets() {
    for (int i = 0; i < pages_.PageCount(); ++i)
      if (WinPeer* sheet = Of(pages_.Pages(i))) {
        sheet->PlaceWindow();
        // Makes the sheet check again whether it is the active page, so that a page switch hides
        // one sheet and shows another.
        sheet->Sync(Prop::Visible);
      }
  }
  void PlaceWindow() override {
    WinPeer::PlaceWindow();
    // The page area follows the control's size, so every move or resize has to carry the sheets
    // along.
    PlaceSheets();
  }

 protected:
  WindowKind Kind() override { return {WC_TABCONTROLW, WS_TABSTOP | WS_CLIPCHILDREN, 0}; }
  void AfterCreate() override { RebuildTabs(); }
  bool SyncOwn(Prop what) override {
    switch (what) {
      case Prop::Pages:
        SendMessageW(Hwnd(), TCM_SETCURSEL, static_cast<WPARAM>(pages_.ActivePageIndex()), 0);
        PlaceSheets();
        return true;
      case Prop::Text: return true;
      default: return false;
    }
  }
  bool Reflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == TCN_SELCHANGE) {
      // The guard keeps a tab change made by the peer itself from going back to the model as a
      // user's choice.
      if (!Syncing()) {
        pages_.UserSelectPage(static_cast<int>(SendMessageW(Hwnd(), TCM_GETCURSEL, 0, 0)));
        // The model may have kept its page: the tabs show what it has.
        SyncScope sync(*this);
        SendMessageW(Hwnd(), TCM_SETCURSEL, static_cast<WPARAM>(pages_.ActivePageIndex()), 0);
        PlaceSheets();
      }
      return true;
    }
    return WinPeer::Reflected(msg, wp, lp, result);
  }

 private:
  vcl::PageControl& pages_;
};

// A page's window: it fills its tab control's page area and is shown only while its page is
// active. The tab with its caption belongs to the parent, so changes there go through RebuildTabs.
class TabSheetPeer : public WinPeer {
 public:
  TabSheetPeer(Win32Platform& p, vcl::TabSheet& c) : WinPeer(p, c), sheet_(c) {}

  RECT WindowRect() override {
    // The sheet's own bounds are used only if its parent is not a tab control with a peer.
    if (auto* pc = dynamic_cast<PageControlPeer*>(Of(sheet_.Parent()))) return pc->DisplayRect();
    return WinPeer::WindowRect();
  }

 protected:
  // WS_EX_CONTROLPARENT lets the Tab key reach the controls inside the sheet.
  WindowKind Kind() override { return {nullptr, 0, WS_EX_CONTROLPARENT}; }
  bool ShowsWindow() const override {
    vcl::PageControl* pc = sheet_.Owner_PageControl();
    // A sheet without a page control depends on its own visibility alone.
    return sheet_.Visible() && (!pc || sheet_.PageIndex() == pc->ActivePageIndex());
  }
  void AfterCreate() override {
    // The new sheet needs a tab, and the rebuild also places its window.
    if (auto* pc = dynamic_cast<PageControlPeer*>(Of(sheet_.Parent()))) pc->RebuildTabs();
  }
  bool SyncOwn(Prop what) override {
    switch (what) {
      case Prop::Text:
        if (auto* pc = dynamic_cast<PageControlPeer*>(Of(sheet_.Parent()))) pc->RebuildTabs();
        return true;
      case Prop::Bounds:
        // Places the window through WindowRect, so a bounds change in the model cannot move the
        // sheet out of the page area.
        PlaceWindow();
        return true;
      default:
        return false;
    }
  }
  bool Handle(UINT msg, WPARAM& wp, LPARAM& lp, LRESULT& result) override {
    if (msg == WM_ERASEBKGND) {
      RECT r;
      GetClientRect(Hwnd(), &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, Host().Brush(sheet_.Color()));
      // A nonzero result tells Windows that the background is already painted.
      result = 1;
      return true;
    }
    return WinPeer::Handle(msg, wp, lp, result);
  }

 private:
  vcl::TabSheet& sheet_;
};

// ---------------------------------------------------------------- TreeView

class TreeViewPeer : public WinPeer {
 public:
  TreeViewPeer(Win32Platform& p, vcl::TreeView& c) : WinPeer(p, c), tree_(c) {}

 protected:
  WindowKind Kind() override {
    return {WC_TREEVIEWW,
            static_cast<DWORD>(WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS),
            WS_EX_CLIENTEDGE};
  }
  // Adds the nodes in model order and each node's children under the handle just returned: for A
  // with child B, A goes under the root and B under A. If an insertion fails, that node's children
  // are skipped and its siblings continue.
  void Insert(const std::vector<vcl::TreeNode>& nodes, HTREEITEM parent) {
    for (const vcl::TreeNode& n : nodes) {
      std::wstring text = Wide(n.Text);
      TVINSERTSTRUCTW ins{};
      ins.hParent = parent;
      ins.hInsertAfter = TVI_LAST;
      ins.item.mask = TVIF_TEXT;
      ins.item.pszText = text.data();
      auto item = reinterpret_cast<HTREEITEM>(SendMessageW(Hwnd(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
      if (item) Insert(n.Children, item);
    }
  }
  // Also serves as the full refresh when the items change, hence the deletion of all nodes first.
  // Redrawing is off while nodes are added and must be switched on again, or the tree would stay
  // frozen. Rebuilding makes new nodes, so what the user had expanded is lost.
  void AfterCreate() override {
    SendMessageW(Hwnd(), WM_SETREDRAW, FALSE, 0);
    SendMessageW(Hwnd(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    Insert(tree_.Nodes(), TVI_ROOT);
    SendMessageW(Hwnd(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Hwnd(), nullptr, TRUE);
  }
  bool SyncOwn(Prop what) override {
    if (what == Prop::Items) {
      AfterCreate();
      return true;
    }
    // Text is claimed without work, as a tree shows no window text; everything else is left to the
    // caller.
    return what == Prop::Text;
  }

 private:
  vcl::TreeView& tree_;
};

}  // namespace

// The peer classes are local to this file, so these functions are the way to make them.
std::unique_ptr<WinPeer> MakeListViewPeer(Win32Platform& p, vcl::ListView& c) {
  return std::make_unique<ListViewPeer>(p, c);
}
std::unique_ptr<WinPeer> MakeToolBarPeer(Win32Platform& p, vcl::ToolBar& c) { return std::make_unique<ToolBarPeer>(p, c); }
// Returns the plain Peer type and ignores the platform, because a tool button has no window of its
// own.
std::unique_ptr<platform::Peer> MakeToolButtonPeer(Win32Platform&, vcl::ToolButton& c) {
  return std::make_unique<ToolButtonPeer>(c);
}
std::unique_ptr<WinPeer> MakePageControlPeer(Win32Platform& p, vcl::PageControl& c) {
  return std::make_unique<PageControlPeer>(p, c);
}
std::unique_ptr<WinPeer> MakeTabSheetPeer(Win32Platform& p, vcl::TabSheet& c) {
  return std::make_unique<TabSheetPeer>(p, c);
}
std::unique_ptr<WinPeer> MakeTreeViewPeer(Win32Platform& p, vcl::TreeView& c) {
  return std::make_unique<TreeViewPeer>(p, c);
}

}  // namespace win32
