/*
 * Holds the behaviour of the widgets, timers and menus as plain state that works with or without a
 * native window. A setter stores its value before it calls Notify, because Notify passes on only
 * which part changed, not the new value. Parenting is separate from ownership: a parent keeps
 * plain pointers to its children for layout, focus and grouping, while the owner frees them.
 * Indices are checked against the current lists, and -1 stands for no selection. Grouped widgets
 * such as radio buttons, tool buttons and pages find each other by walking the parent's children
 * and testing their type.
 */
#include "ui/vcl/Controls.h"

#include <algorithm>

#include "platform/OsServices.h"
#include "platform/WindowPeers.h"
#include "ui/vcl/EventLoop.h"
#include "ui/vcl/Form.h"

namespace vcl {

// ---------------------------------------------------------------- Control

Control::Control(Component* owner, std::string className) : Component(owner, std::move(className)) {}

// Runs before the base destructor deletes the owned components. Clearing their parent_ here keeps
// those later destructors from reaching into this control's child list, which no longer exists by
// then.
Control::~Control() {
  // Children that this control does not own lose their parent rather than dangle.
  for (Control* c : children_) c->parent_ = nullptr;
  children_.clear();
  // A destructor raises no user event: the focus is dropped without OnExit.
  if (Form* f = ParentForm(); f && f->ActiveControl() == this) f->ForgetActiveControl();
  if (parent_) {
    auto& list = parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

// Moves the control to the end of the new parent's child list; null only detaches it. Ownership
// stays as it was. When the parent already has a peer, this control and its children get theirs at
// once, otherwise they wait for the parent's CreatePeer.
void Control::SetParent(Control* parent) {
  if (parent_ == parent) return;
  if (parent_) {
    auto& list = parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    if (parent_->Peer()) CreatePeer();
  }
}

int Control::ChildIndex() const {
  if (!parent_) return -1;
  auto& list = parent_->children_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The walk starts at the control itself, so a form returns itself. A control whose parent chain
// holds no form gives null.
Form* Control::ParentForm() const {
  const Control* c = this;
  while (c) {
    if (auto* f = dynamic_cast<const Form*>(c)) return const_cast<Form*>(f);
    c = c->parent_;
  }
  return nullptr;
}

void Control::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  // Negative sizes are stored as 0, so a width of -5 becomes 0. Left and top may be negative.
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  Notify(Prop::Bounds);
}

void Control::SetCaption(const std::string& s) {
  // An unchanged text stops here, so the peer is not told again.
  if (s == text_) return;
  text_ = s;
  Notify(Prop::Text);
}

void Control::SetHint(const std::string& s) { hint_ = s; Notify(Prop::Hint); }
void Control::SetShowHint(bool b) { showHint_ = b; Notify(Prop::Hint); }
void Control::SetEnabled(bool b) {
  if (b == enabled_) return;
  enabled_ = b;
  Notify(Prop::Enabled);
}
void Control::SetVisible(bool b) {
  if (b == visible_) return;
  visible_ = b;
  Notify(Prop::Visible);
}
void Control::SetFont(const Font& f) { font_ = f; Notify(Prop::Font); }
void Control::SetColor(TColor c) { color_ = c; Notify(Prop::Repaint); }

void Control::CreatePeer() {
  Component::CreatePeer();
  // A peer without a window is dropped before the throw, so Peer() never reports a half-made
  // control. Without a platform Peer() is null, the test is skipped and the children are visited
  // with no effect.
  if (Peer() && !Peer()->HasWindow()) {
    DestroyPeer();
    throw WindowNotCreated{};
  }
  for (Control* c : children_) c->CreatePeer();
}

void Control::DestroyPeers() {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) (*it)->DestroyPeers();
  DestroyPeer();
}

void Control::UserKeyPress(char16_t& key) {
  // The test against this keeps a form that receives the key itself from running its OnKeyPress
  // twice. The key is passed by reference: the form's handler can replace it, or set it to 0 to
  // keep it from the control.
  if (Form* f = ParentForm(); f && f != this && f->KeyPreview) {
    if (f->OnKeyPress) f->OnKeyPress(*f, key);
    if (key == 0) return;
  }
  KeyPress(key);
}

void Control::KeyPress(char16_t& key) {
  if (OnKeyPress) OnKeyPress(*this, key);
}

void Control::Click() {
  if (OnClick) OnClick(*this);
}

void Control::DblClick() {
  if (OnDblClick) OnDblClick(*this);
}

void Control::DoExit() {
  if (OnExit) OnExit(*this);
}

void Control::SetFocus() {
  if (Form* f = ParentForm()) f->SetActiveControl(this);
}

bool Control::Focused() const {
  Form* f = ParentForm();
  return f && f->ActiveControl() == this;
}

// ---------------------------------------------------------------- Label

void Label::SetAutoSize(bool b) {
  autoSize_ = b;
  AdjustSize();
}
void Label::SetWordWrap(bool b) {
  wordWrap_ = b;
  AdjustSize();
  Notify(Prop::Style);
}
void Label::SetAlignment(TextAlign a) {
  alignment_ = a;
  Notify(Prop::Style);
}
void Label::SetCaption(const std::string& s) {
  Control::SetCaption(s);
  AdjustSize();
}

void Label::AdjustSize() {
  // Text can be measured only through a platform, so without one the bounds stay as they are. With
  // wrapping, a label 100 wide whose text measures 39 high becomes 100 by 39.
  if (!autoSize_ || !platform::HasCurrent()) return;
  // A wrapped label keeps its width and takes the height of its text; an unwrapped one fits both.
  auto ext = platform::Peers().MeasureText(GetFont().Name, GetFont().Height, Caption(),
                                             wordWrap_ ? Width() : 0, wordWrap_);
  if (wordWrap_)
    SetBounds(Left(), Top(), Width(), ext.Height);
  else
    SetBounds(Left(), Top(), ext.Width, ext.Height);
}

// ---------------------------------------------------------------- buttons

void Button::Click() {
  // A button with mrNone leaves the form's result alone. Setting the result first lets an OnClick
  // handler still replace it.
  if (Form* f = ParentForm(); f && ModalResult != mrNone) f->SetModalResult(ModalResult);
  Control::Click();
}

void SpeedButton::SetDown(bool b) {
  down_ = b;
  Notify(Prop::Checked);
}

void SpeedButton::Click() {
  // Group 0 is a plain push button that keeps no state. In another group the siblings with the
  // same index are released first and this button stays down, even if it was down already. SetDown
  // only stores and notifies, so the released buttons run no OnClick.
  if (GroupIndex != 0) {
    if (Parent())
      for (int i = 0; i < Parent()->ChildCount(); ++i)
        if (auto* s = dynamic_cast<SpeedButton*>(Parent()->Child(i)); s && s != this &&
                                                                         s->GroupIndex == GroupIndex)
          s->SetDown(false);
    SetDown(true);
  }
  Control::Click();
}

// ---------------------------------------------------------------- Edit

Edit::Edit(Component* owner, std::string className) : Control(owner, std::move(className)) {
  TabStop = true;
  SetColor(clWindow);
}

int Edit::SelStart() const {
  int s, l;
  // The stored value serves when there is no peer or the peer cannot report a selection.
  if (Peer() && Peer()->GetSelection(s, l)) return s;
  return selStart_;
}

int Edit::SelLength() const {
  int s, l;
  if (Peer() && Peer()->GetSelection(s, l)) return l;
  return selLength_;
}

void Edit::SetSelection(int start, int length) {
  selStart_ = start;
  selLength_ = length;
  Notify(Prop::Selection);
}

void Edit::SetCaption(const std::string& s) {
  // Besides saving work, this ends the recursion when an OnChange handler writes the same text
  // back.
  if (s == Text()) return;
  Control::SetCaption(s);
  selStart_ = static_cast<int>(s.size());
  selLength_ = 0;
  Change();
}

// Unlike SetCaption, this leaves the stored selection alone, since the user's typing has already
// placed the native one.
void Edit::UserTextChanged(const std::string& s) {
  if (s == Text()) return;
  Control::SetCaption(s);
  Change();
}

void Edit::Change() {
  if (OnChange) OnChange(*this);
}

// ---------------------------------------------------------------- ComboBox

void ComboBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // Only an index past the new end is dropped: index 4 with three new items becomes -1, while
  // index 1 stays and now refers to the new second item.
  if (itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
  Notify(Prop::Items);
}
void ComboBox::SetItem(int i, const std::string& s) {
  if (i < 0 || i >= static_cast<int>(items_.size())) return;
  items_[static_cast<size_t>(i)] = s;
  Notify(Prop::Items);
  // The shown text is a copy of the selected item, so it has to follow when that item is renamed.
  if (i == itemIndex_) Control::SetCaption(s);
}
void ComboBox::AddItem(const std::string& s) {
  items_.push_back(s);
  Notify(Prop::Items);
}
// Selecting by code updates the text but runs no OnChange; UserSelect adds that. Index -1 is valid
// and empties the text.
bool ComboBox::SetItemIndex(int i) {
  if (i < -1 || i >= static_cast<int>(items_.size())) return false;
  itemIndex_ = i;
  Control::SetCaption(i >= 0 ? items_[static_cast<size_t>(i)] : std::string());
  Notify(Prop::ItemIndex);
  return true;
}
void ComboBox::UserTextChanged(const std::string& text) {
  if (DropDownList) return;
  itemIndex_ = -1;
  // The search runs to the end, so among equal items the last one is selected: typing "a" with
  // items a, b, a gives index 2.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == text) itemIndex_ = static_cast<int>(i);
  Control::SetCaption(text);
  Notify(Prop::ItemIndex);
  if (OnChange) OnChange(*this);
}
void ComboBox::UserSelect(int i) {
  if (!SetItemIndex(i)) return;
  if (OnChange) OnChange(*this);
}

// ---------------------------------------------------------------- CheckBox, RadioButton

void CheckBox::SetChecked(bool b) {
  if (b == checked_) return;
  checked_ = b;
  Notify(Prop::Checked);
  // The call is qualified because the virtual Click toggles the box and would come straight back
  // here without end.
  Control::Click();
}
void CheckBox::Click() { SetChecked(!checked_); }

void RadioButton::SetChecked(bool b) {
  if (b == checked_) return;
  checked_ = b;
  Notify(Prop::Checked);
  // Clearing a sibling calls this method with false, which skips both the loop and OnClick, so the
  // recursion stops after one level. Only the newly checked button reports a click, and clicking
  // one that is already checked does nothing.
  if (b && Parent())
    for (int i = 0; i < Parent()->ChildCount(); ++i)
      if (auto* r = dynamic_cast<RadioButton*>(Parent()->Child(i)); r && r != this)
        r->SetChecked(false);
  if (b) Control::Click();
}
void RadioButton::Click() { SetChecked(true); }

// ---------------------------------------------------------------- ListBox, CheckListBox

void ListBox::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  if (itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
  Notify(Prop::Items);
}
void ListBox::SetItem(int i, const std::string& s) {
  if (i < 0 || i >= static_cast<int>(items_.size())) return;
  items_[static_cast<size_t>(i)] = s;
  Notify(Prop::Items);
}
void ListBox::AddItem(const std::string& s) {
  items_.push_back(s);
  Notify(Prop::Items);
}
void ListBox::Clear() {
  items_.clear();
  itemIndex_ = -1;
  Notify(Prop::Items);
}
// Selecting by code runs no OnClick; an index outside -1 to the last item is ignored.
void ListBox::SetItemIndex(int i) {
  if (i < -1 || i >= static_cast<int>(items_.size())) return;
  itemIndex_ = i;
  Notify(Prop::ItemIndex);
}
void ListBox::UserSelect(int i) {
  SetItemIndex(i);
  Control::Click();
}

// The inherited list methods do not touch the marks, so these can lag behind the items. This
// brings them to the same length, with new entries unchecked.
void CheckListBox::Resize() { checked_.resize(items_.size(), false); }
bool CheckListBox::Checked(int i) const {
  return i >= 0 && i < static_cast<int>(checked_.size()) && checked_[static_cast<size_t>(i)];
}
void CheckListBox::SetChecked(int i, bool b) {
  Resize();
  if (i < 0 || i >= static_cast<int>(checked_.size())) return;
  checked_[static_cast<size_t>(i)] = b;
  Notify(Prop::Checked);
}
void CheckListBox::AddItem(const std::string& s, bool checked) {
  ListBox::AddItem(s);
  Resize();
  // After Resize the last mark belongs to the item just added, and the list cannot be empty here.
  checked_.back() = checked;
  Notify(Prop::Checked);
}
void CheckListBox::UserToggle(int i) {
  if (i < 0 || i >= static_cast<int>(items_.size())) return;
  // ItemEnabled may be shorter than the list; an item beyond its end can be toggled. SetChecked
  // does not look at it, so code can still mark a disabled item.
  if (i < static_cast<int>(ItemEnabled.size()) && !ItemEnabled[static_cast<size_t>(i)]) return;
  SetChecked(i, !Checked(i));
  if (OnClickCheck) OnClickCheck(*this);
}

// ---------------------------------------------------------------- ListView

void ListView::AddColumn(const std::string& caption, int width) {
  columns_.push_back({caption, width});
  Notify(Prop::Columns);
}
void ListView::SetColumnCaption(int i, const std::string& s) {
  if (i < 0 || i >= static_cast<int>(columns_.size())) return;
  columns_[static_cast<size_t>(i)].Caption = s;
  Notify(Prop::Columns);
}
void ListView::ClearColumns() {
  columns_.clear();
  Notify(Prop::Columns);
}
// Size and rows are read from the list at each call, so the sequence follows later edits and must
// not outlive the list.
size_t ListRows::size() const { return static_cast<size_t>(list_->RowCount()); }
ListItem ListRows::operator[](size_t i) const { return list_->Row(static_cast<int>(i)); }

ListItem ListView::Row(int i) const {
  // An index out of range gives an empty item with image index -1 instead of an error.
  if (i < 0 || i >= RowCount()) return {};
  return source_ ? source_(i) : items_[static_cast<size_t>(i)];
}
// Switches the list to reading its rows from the given function and releases the memory of the
// rows held before. An empty function gives an empty list whatever the count. A selection past the
// new end is dropped: row 7 with a count of 5 becomes -1.
void ListView::SetRows(int count, RowSource row) {
  items_.clear();
  items_.shrink_to_fit();
  source_ = std::move(row);
  sourceCount_ = source_ ? std::max(0, count) : 0;
  if (selected_ >= RowCount()) selected_ = -1;
  Notify(Prop::ListItems);
}
// The rows are collected in a local vector and swapped in last, so the source stays in place while
// it is being read and the list is unchanged if it throws. No notification is needed here, as the
// content is the same and the callers send one after their edit.
void ListView::HoldRows() {
  if (!source_) return;
  std::vector<ListItem> rows;
  rows.reserve(static_cast<size_t>(sourceCount_));
  for (int i = 0; i < sourceCount_; ++i) rows.push_back(source_(i));
  source_ = nullptr;
  sourceCount_ = 0;
  items_ = std::move(rows);
}
int ListView::AddItem(ListItem item) {
  HoldRows();
  items_.push_back(std::move(item));
  Notify(Prop::ListItems);
  return static_cast<int>(items_.size()) - 1;
}
int ListView::InsertItem(int i, ListItem item) {
  // This has to come before the size is read, because items_ is empty while a source supplies the
  // rows.
  HoldRows();
  if (i < 0) i = 0;
  if (i >= static_cast<int>(items_.size())) return AddItem(std::move(item));
  items_.insert(items_.begin() + i, std::move(item));
  // Keeps the same row selected: with row 2 selected, an insert at 1 makes it row 3.
  if (selected_ >= i) ++selected_;
  Notify(Prop::ListItems);
  return i;
}
void ListView::SetItem(int i, ListItem item) {
  if (i < 0 || i >= RowCount()) return;
  HoldRows();
  items_[static_cast<size_t>(i)] = std::move(item);
  Notify(Prop::ListItems);
}
void ListView::DeleteItem(int i) {
  if (i < 0 || i >= RowCount()) return;
  HoldRows();
  items_.erase(items_.begin() + i);
  if (selected_ >= static_cast<int>(items_.size())) selected_ = -1;
  Notify(Prop::ListItems);
}
void ListView::ClearItems() {
  items_.clear();
  source_ = nullptr;
  sourceCount_ = 0;
  // The selection is reset directly, so clearing the list does not run OnSelectItem.
  selected_ = -1;
  Notify(Prop::ListItems);
}
void ListView::SetSelected(int i) {
  // An index out of range clears the selection. OnSelectItem runs for changes made by code as well
  // as by the user, but not when the row was already selected.
  if (i < -1 || i >= RowCount()) i = -1;
  if (i == selected_) return;
  selected_ = i;
  Notify(Prop::Selection);
  if (OnSelectItem) OnSelectItem(*this);
}
void ListView::UserSelect(int i) { SetSelected(i); }
void ListView::UserDoubleClick(int i) {
  // The row is selected first, so the double-click handler finds it in Selected().
  SetSelected(i);
  DblClick();
}

// ---------------------------------------------------------------- ImageList

int ImageList::Add(const Bitmap& b) {
  images_.push_back(b);
  Changed();
  return Count() - 1;
}
void ImageList::Clear() {
  images_.clear();
  Changed();
}
void ImageList::Changed() {
  // Users holds plain pointers, so each control in it must still be alive when the images change.
  for (Control* c : Users) c->Notify(Prop::Images);
}

// ---------------------------------------------------------------- ToolBar, PageControl

void ToolButton::Click() { Control::Click(); }

int ToolBar::ButtonCount() const {
  int n = 0;
  for (int i = 0; i < ChildCount(); ++i)
    if (dynamic_cast<ToolButton*>(Child(i))) ++n;
  return n;
}
// Counts only the tool buttons among the children: with a button, a panel and a button, index 1 is
// the third child. An index out of range gives null.
ToolButton* ToolBar::Buttons(int i) const {
  int n = 0;
  for (int k = 0; k < ChildCount(); ++k)
    if (auto* b = dynamic_cast<ToolButton*>(Child(k))) {
      if (n == i) return b;
      ++n;
    }
  return nullptr;
}

int PageControl::PageCount() const {
  int n = 0;
  for (int i = 0; i < ChildCount(); ++i)
    if (dynamic_cast<TabSheet*>(Child(i))) ++n;
  return n;
}
TabSheet* PageControl::Pages(int i) const {
  int n = 0;
  for (int k = 0; k < ChildCount(); ++k)
    if (auto* t = dynamic_cast<TabSheet*>(Child(k))) {
      if (n == i) return t;
      ++n;
    }
  return nullptr;
}
void PageControl::SetActivePageIndex(int i) {
  if (i < 0 || i >= PageCount()) return;
  active_ = i;
  // Exactly one page is left visible. OnChange is not run here but in UserSelectPage, so a switch
  // made by code stays silent.
  for (int k = 0; k < PageCount(); ++k) Pages(k)->SetVisible(k == i);
  Notify(Prop::Pages);
}
void PageControl::UserSelectPage(int i) {
  if (i == active_) return;
  SetActivePageIndex(i);
  if (OnChange) OnChange(*this);
}

// The page control is found through the parent, not the owner, and is null when the parent is of
// another type.
PageControl* TabSheet::Owner_PageControl() const { return dynamic_cast<PageControl*>(Parent()); }
int TabSheet::PageIndex() const {
  PageControl* pc = Owner_PageControl();
  if (!pc) return -1;
  // The index counts tab sheets only, matching Pages(), so it can differ from ChildIndex().
  for (int i = 0; i < pc->PageCount(); ++i)
    if (pc->Pages(i) == this) return i;
  return -1;
}

// ---------------------------------------------------------------- ProgressBar, Image, TreeView

void ProgressBar::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
  Notify(Prop::Position);
}
void ProgressBar::SetPosition(int p) {
  // std::clamp requires its lower bound not to exceed the upper one. With a range of 10 to 5 the
  // inner max makes both bounds 10, and the position becomes 10.
  position_ = std::clamp(p, min_, std::max(min_, max_));
  Notify(Prop::Position);
}

void Image::SetPicture(const Bitmap& b) {
  picture_ = b;
  // An empty bitmap leaves the control's size as it was.
  if (AutoSize && !b.Empty()) SetBounds(Left(), Top(), b.Width(), b.Height());
  Notify(Prop::Picture);
}

// Puts each node before its children: A with children B and C, followed by D, gives A, B, C, D.
// The pointers lead into the tree's own vectors and become invalid when nodes are added or removed
// there.
static void Flatten(std::vector<TreeNode>& nodes, std::vector<TreeNode*>& out) {
  for (TreeNode& n : nodes) {
    out.push_back(&n);
    Flatten(n.Children, out);
  }
}
std::vector<TreeNode*> TreeView::FlatNodes() {
  std::vector<TreeNode*> out;
  Flatten(nodes_, out);
  return out;
}

// ---------------------------------------------------------------- Timer

Timer::~Timer() {
  // The registered callback captures this, so it must be removed before the timer object goes.
  if (timerId_) EventLoop::Instance().RemoveTimer(timerId_);
}
void Timer::SetInterval(int ms) {
  interval_ = ms;
  Restart();
}
void Timer::SetEnabled(bool b) {
  enabled_ = b;
  Restart();
}
// Drops the running timer and registers a new one if the timer is enabled, its interval is
// positive and a handler is set. Assigning OnTimer does not call this, so the handler has to be
// set before SetEnabled or SetInterval. A timerId_ of 0 means none is registered.
void Timer::Restart() {
  if (timerId_) EventLoop::Instance().RemoveTimer(timerId_);
  timerId_ = 0;
  if (enabled_ && interval_ > 0 && OnTimer)
    timerId_ = EventLoop::Instance().AddTimer(interval_, [this] {
      if (OnTimer) OnTimer(*this);
    });
}

// ---------------------------------------------------------------- menus

MenuItem::~MenuItem() {
  // Subitems may outlive this item or be deleted after it by the base destructor; either way they
  // must not reach back into its list.
  for (MenuItem* c : items_) c->parent_ = nullptr;
  if (parent_) {
    auto& list = parent_->items_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}
// An item sits in one menu at a time, so it leaves its former parent first. Adding it again to the
// same parent moves it to the end. Ownership does not change.
void MenuItem::Add(MenuItem* item) {
  if (item->parent_) {
    auto& list = item->parent_->items_;
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
  }
  item->parent_ = this;
  items_.push_back(item);
}
void MenuItem::Click() {
  if (Enabled && OnClick) OnClick(*this);
}

// The root item is owned by the menu, so the base destructor frees it.
Menu::Menu(Component* owner, std::string className)
    : Component(owner, std::move(className)), root_(new MenuItem(this)) {}

void PopupMenu::Popup(int x, int y) {
  if (platform::HasCurrent()) platform::Peers().PopupMenu(*this, x, y);
}

bool SaveDialog::Execute() {
  if (!platform::HasCurrent()) return false;
  // An empty name means the dialog was cancelled, and it replaces the earlier FileName too.
  // Without a platform FileName is kept.
  FileName = platform::Os().SaveFileDialog(DefaultExt, Filter);
  return !FileName.empty();
}

}  // namespace vcl
