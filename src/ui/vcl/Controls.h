// Visual and non-visual components of the model. Each reports the class name the stored files
// and the language file expect. Setters tell the peer what changed; user input enters through
// the Do*/User* methods, which both platforms' peers and the headless test interface call.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ui/vcl/Component.h"
#include "ui/vcl/Graphics.h"

namespace vcl {

class Form;
class PopupMenu;
class ImageList;

using NotifyEvent = std::function<void(Component& sender)>;
using KeyPressEvent = std::function<void(Component& sender, char16_t& key)>;

enum class Align { None, Top, Bottom, Left, Right, Client };
enum class TextAlign { Left, Right, Center };

// Thrown when a form or one of its controls could not get its native window; the platform has
// logged why. It is no std::exception on purpose: the handlers that end one operation on a failed
// automation call must not take it for one. It ends the whole tool start or user's action, and
// the boundary that catches it deletes the forms made since it began (RunShowingNothingOnFailure).
struct WindowNotCreated {};

// Modal results, as the component library numbers them.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

class Control : public Component {
 public:
  Control(Component* owner, std::string className);
  ~Control() override;

  Control* Parent() const { return parent_; }
  void SetParent(Control* parent);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Control* Child(int i) const { return children_.at(static_cast<size_t>(i)); }
  int ChildIndex() const;  // place among the parent's children, -1 without a parent
  // Windowed controls can hold children (the component library's TWinControl).
  virtual bool IsWindowed() const { return true; }
  Form* ParentForm() const;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  virtual void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  virtual void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);

  // Caption and Text are one string, as in the component library.
  const std::string& Caption() const { return text_; }
  const std::string& Text() const { return text_; }
  virtual void SetCaption(const std::string& s);
  void SetText(const std::string& s) { SetCaption(s); }

  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& s);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool b);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool b);
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool b);
  const Font& GetFont() const { return font_; }
  void SetFont(const Font& f);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  bool TabStop = false;
  int TabOrder = -1;
  Align AlignTo = Align::None;
  vcl::PopupMenu* PopupMenu = nullptr;

  NotifyEvent OnClick;
  NotifyEvent OnDblClick;
  NotifyEvent OnExit;
  KeyPressEvent OnKeyPress;

  // Creates the peers of the children too; throws WindowNotCreated when a native window could not
  // be made (that control's peer is gone again, the others stay for the caller to destroy).
  void CreatePeer() override;
  // Destroys the peers of the children, deepest first, then its own.
  void DestroyPeers();
  void Repaint() const { Notify(Prop::Repaint); }

  // --- input. A typed character goes to the form first when it previews keys, then here.
  void UserKeyPress(char16_t& key);
  virtual void KeyPress(char16_t& key);
  virtual void Click();
  virtual void DblClick();
  virtual void DoExit();  // the focus left the control
  void SetFocus();
  bool Focused() const;

 private:
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  std::string text_;
  std::string hint_;
  bool showHint_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  Font font_;
  TColor color_ = clBtnFace;
};

// Controls that are drawn on their parent (the component library's TGraphicControl).
class GraphicControl : public Control {
 public:
  using Control::Control;
  bool IsWindowed() const override { return false; }
};

class Label : public GraphicControl {
 public:
  explicit Label(Component* owner) : GraphicControl(owner, "TLabel") { SetAutoSize(true); }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool b);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool b);
  TextAlign Alignment() const { return alignment_; }
  void SetAlignment(TextAlign a);
  void SetCaption(const std::string& s) override;

 private:
  void AdjustSize();
  bool autoSize_ = false;
  bool wordWrap_ = false;
  TextAlign alignment_ = TextAlign::Left;
};

class Button : public Control {
 public:
  explicit Button(Component* owner, std::string className = "TButton")
      : Control(owner, std::move(className)) { TabStop = true; }
  int ModalResult = mrNone;
  bool Default = false;
  bool Cancel = false;
  // A click sets the form's modal result from the button's, then runs OnClick.
  void Click() override;
};

// A button with a glyph (the component library's TBitBtn).
class BitBtn : public Button {
 public:
  explicit BitBtn(Component* owner) : Button(owner, "TBitBtn") {}
  const Bitmap& Glyph() const { return glyph_; }
  void SetGlyph(const Bitmap& b) { glyph_ = b; Notify(Prop::Picture); }
 private:
  Bitmap glyph_;
};

class SpeedButton : public GraphicControl {
 public:
  explicit SpeedButton(Component* owner) : GraphicControl(owner, "TSpeedButton") {}
  const Bitmap& Glyph() const { return glyph_; }
  void SetGlyph(const Bitmap& b) { glyph_ = b; Notify(Prop::Picture); }
  int GroupIndex = 0;
  bool Flat = false;
  int Margin = -1;
  bool Down() const { return down_; }
  void SetDown(bool b);
  void Click() override;
 private:
  Bitmap glyph_;
  bool down_ = false;
};

class Edit : public Control {
 public:
  explicit Edit(Component* owner, std::string className = "TEdit");
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool b) { readOnly_ = b; Notify(Prop::ReadOnly); }
  // Selection in characters; the native control's own selection wins where there is one.
  int SelStart() const;
  int SelLength() const;
  void SetSelection(int start, int length);
  NotifyEvent OnChange;
  // Writing the text raises the change notification, as the native edit does.
  void SetCaption(const std::string& s) override;
  // The user changed the text (a peer read it from the native control).
  void UserTextChanged(const std::string& s);
  // The change notification: fires OnChange.
  virtual void Change();
 private:
  bool readOnly_ = false;
  int selStart_ = 0, selLength_ = 0;
};

class ComboBox : public Control {
 public:
  explicit ComboBox(Component* owner) : Control(owner, "TComboBox") { TabStop = true; }
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  void SetItem(int i, const std::string& s);
  void AddItem(const std::string& s);
  int ItemIndex() const { return itemIndex_; }
  // Returns false when the index is out of range (the index is then left as it was).
  bool SetItemIndex(int i);
  bool DropDownList = true;  // false: the text can be typed (an editable combo box)
  NotifyEvent OnChange;
  void UserSelect(int i);  // the user picked an item: the index changes, then OnChange runs
  // The user typed into an editable combo box: the item with that text is selected, or none.
  void UserTextChanged(const std::string& text);
 private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
};

class CheckBox : public Control {
 public:
  explicit CheckBox(Component* owner, std::string className = "TCheckBox")
      : Control(owner, std::move(className)) { TabStop = true; }
  bool Checked() const { return checked_; }
  // Changing the state fires OnClick, as the component library's check box does.
  virtual void SetChecked(bool b);
  void Click() override;  // the user toggles it
 protected:
  bool checked_ = false;
};

class RadioButton : public CheckBox {
 public:
  explicit RadioButton(Component* owner) : CheckBox(owner, "TRadioButton") {}
  // Checking one clears the other radio buttons of the same parent.
  void SetChecked(bool b) override;
  void Click() override;
};

class ListBox : public Control {
 public:
  explicit ListBox(Component* owner, std::string className = "TListBox")
      : Control(owner, std::move(className)) { TabStop = true; }
  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  void SetItem(int i, const std::string& s);
  void AddItem(const std::string& s);
  void Clear();
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int i);
  int ItemHeight = 13;
  int TabWidth() const { return tabWidth_; }
  void SetTabWidth(int w) { tabWidth_ = w; Notify(Prop::Style); }
  void UserSelect(int i);
 protected:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
  int tabWidth_ = 0;
};

class CheckListBox : public ListBox {
 public:
  explicit CheckListBox(Component* owner) : ListBox(owner, "TCheckListBox") {}
  bool Checked(int i) const;
  void SetChecked(int i, bool b);
  void AddItem(const std::string& s, bool checked = false);
  // Items the user cannot toggle (missing entries count as enabled).
  std::vector<bool> ItemEnabled;
  NotifyEvent OnClickCheck;
  void UserToggle(int i);
 private:
  void Resize();
  std::vector<bool> checked_;
};

struct ListColumn {
  std::string Caption;
  int Width = 50;
};

struct ListItem {
  std::string Caption;
  std::vector<std::string> SubItems;
  int ImageIndex = -1;
};

class ListView;

// A list view's rows as a read-only sequence. A row is read when it is asked for and handed out
// as a value: from the list's own rows, or from the owner's model when the owner supplies them.
class ListRows {
 public:
  class iterator {
   public:
    using value_type = ListItem;
    using difference_type = std::ptrdiff_t;
    using reference = ListItem;
    using pointer = void;
    using iterator_category = std::input_iterator_tag;
    iterator(const ListRows* rows, size_t i) : rows_(rows), i_(i) {}
    ListItem operator*() const { return (*rows_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }

   private:
    const ListRows* rows_;
    size_t i_;
  };
  size_t size() const;
  bool empty() const { return size() == 0; }
  ListItem operator[](size_t i) const;
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }

 private:
  friend class ListView;
  explicit ListRows(const ListView& list) : list_(&list) {}
  const ListView* list_;
};

class ListView : public Control {
 public:
  explicit ListView(Component* owner) : Control(owner, "TListView") { TabStop = true; }
  const std::vector<ListColumn>& Columns() const { return columns_; }
  void AddColumn(const std::string& caption, int width);
  void SetColumnCaption(int i, const std::string& s);
  void ClearColumns();
  ListRows Items() const { return ListRows(*this); }
  int RowCount() const { return source_ ? sourceCount_ : static_cast<int>(items_.size()); }
  // Row i (0 <= i < RowCount()).
  ListItem Row(int i) const;
  // Rows the owner keeps in its own model: the list holds only their number and reads row i from
  // `row` whenever it is shown or read, as a list in owner-data mode does, so a list of many rows
  // holds no second copy of them. It replaces the rows held so far; the editing calls below turn
  // such a list back into one holding its rows.
  using RowSource = std::function<ListItem(int row)>;
  void SetRows(int count, RowSource row);
  int AddItem(ListItem item);
  // Inserts before index i (appends when i is past the end); returns the new item's index.
  int InsertItem(int i, ListItem item);
  void SetItem(int i, ListItem item);
  void DeleteItem(int i);
  void ClearItems();
  int Selected() const { return selected_; }  // -1 when no row is selected
  void SetSelected(int i);
  void SetSmallImages(ImageList* images) { smallImages_ = images; Notify(Prop::Images); }
  ImageList* SmallImages() const { return smallImages_; }
  bool ReadOnly = true;
  bool RowSelect = true;
  bool ColumnClick = false;
  int BevelWidth = 1;
  NotifyEvent OnSelectItem;
  void UserSelect(int i);
  void UserDoubleClick(int i);
 private:
  // Copies the owner's rows into the list before it is edited row by row.
  void HoldRows();
  std::vector<ListColumn> columns_;
  std::vector<ListItem> items_;
  RowSource source_;
  int sourceCount_ = 0;
  int selected_ = -1;
  ImageList* smallImages_ = nullptr;
};

// 16 x 16 bitmaps drawn from code.
class ImageList : public Component {
 public:
  explicit ImageList(Component* owner) : Component(owner, "TImageList") {}
  int Width = 16;
  int Height = 16;
  int Count() const { return static_cast<int>(images_.size()); }
  const Bitmap& Image(int i) const { return images_.at(static_cast<size_t>(i)); }
  int Add(const Bitmap& b);
  void Clear();
  // Lets the users of the list (list views, tool bars) see the change.
  std::vector<Control*> Users;
 private:
  void Changed();
  std::vector<Bitmap> images_;
};

class ToolButton : public GraphicControl {
 public:
  explicit ToolButton(Component* owner) : GraphicControl(owner, "TToolButton") {}
  int ImageIndex = -1;
  void Click() override;
};

class ToolBar : public Control {
 public:
  explicit ToolBar(Component* owner) : Control(owner, "TToolBar") {}
  int ButtonCount() const;
  ToolButton* Buttons(int i) const;
  ImageList* Images = nullptr;
  int ButtonWidth = 23;
  int ButtonHeight = 22;
  bool ShowCaptions = false;
};

class TabSheet;

class PageControl : public Control {
 public:
  explicit PageControl(Component* owner) : Control(owner, "TPageControl") { TabStop = true; }
  int PageCount() const;
  TabSheet* Pages(int i) const;
  int ActivePageIndex() const { return active_; }
  void SetActivePageIndex(int i);
  NotifyEvent OnChange;
  void UserSelectPage(int i);
 private:
  int active_ = 0;
};

class TabSheet : public Control {
 public:
  explicit TabSheet(Component* owner) : Control(owner, "TTabSheet") {}
  PageControl* Owner_PageControl() const;
  int PageIndex() const;
};

class GroupBox : public Control {
 public:
  explicit GroupBox(Component* owner) : Control(owner, "TGroupBox") {}
};

class Panel : public Control {
 public:
  explicit Panel(Component* owner, std::string className = "TPanel")
      : Control(owner, std::move(className)) {}
  bool BevelOuter = true;
};

enum class BevelShape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine, Spacer };

class Bevel : public GraphicControl {
 public:
  explicit Bevel(Component* owner) : GraphicControl(owner, "TBevel") {}
  BevelShape Shape = BevelShape::Box;
  bool Lowered = true;
};

class ProgressBar : public Control {
 public:
  explicit ProgressBar(Component* owner) : Control(owner, "TProgressBar") {}
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  void SetPosition(int p);
 private:
  int min_ = 0, max_ = 100, position_ = 0;
};

class Image : public GraphicControl {
 public:
  explicit Image(Component* owner) : GraphicControl(owner, "TImage") {}
  const Bitmap& Picture() const { return picture_; }
  void SetPicture(const Bitmap& b);
  bool AutoSize = false;
  bool Stretch = false;
 private:
  Bitmap picture_;
};

struct TreeNode {
  std::string Text;
  std::vector<TreeNode> Children;
};

class TreeView : public Control {
 public:
  explicit TreeView(Component* owner) : Control(owner, "TTreeView") { TabStop = true; }
  std::vector<TreeNode>& Nodes() { return nodes_; }
  const std::vector<TreeNode>& Nodes() const { return nodes_; }
  // Nodes in the tree's flat order (all levels, depth first).
  std::vector<TreeNode*> FlatNodes();
  void NodesChanged() { Notify(Prop::Items); }
 private:
  std::vector<TreeNode> nodes_;
};

// Timers fire through the core event loop, so both platforms share their logic.
class Timer : public Component {
 public:
  explicit Timer(Component* owner) : Component(owner, "TTimer") {}
  ~Timer() override;
  int Interval() const { return interval_; }
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool b);
  NotifyEvent OnTimer;
 private:
  void Restart();
  int interval_ = 1000;
  bool enabled_ = false;
  int timerId_ = 0;
};

class MenuItem : public Component {
 public:
  explicit MenuItem(Component* owner) : Component(owner, "TMenuItem") {}
  ~MenuItem() override;
  std::string Caption;
  bool Enabled = true;
  bool Checked = false;
  NotifyEvent OnClick;
  MenuItem* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(items_.size()); }
  MenuItem* Items(int i) const { return items_.at(static_cast<size_t>(i)); }
  void Add(MenuItem* item);
  void Click();
 private:
  MenuItem* parent_ = nullptr;
  std::vector<MenuItem*> items_;
};

class Menu : public Component {
 public:
  Menu(Component* owner, std::string className);
  MenuItem& Items() { return *root_; }
  const MenuItem& Items() const { return *root_; }
 private:
  MenuItem* root_;
};

class PopupMenu : public Menu {
 public:
  explicit PopupMenu(Component* owner) : Menu(owner, "TPopupMenu") {}
  // Shows the menu at screen coordinates; the platform runs the picked item's click.
  void Popup(int x, int y);
};

class MainMenu : public Menu {
 public:
  explicit MainMenu(Component* owner) : Menu(owner, "TMainMenu") {}
};

class SaveDialog : public Component {
 public:
  explicit SaveDialog(Component* owner) : Component(owner, "TSaveDialog") {}
  std::string DefaultExt;
  std::string Filter;
  std::string FileName;
  // Asks for a file name; false when the dialog was cancelled.
  bool Execute();
};

// Creates a component of a window as its form resource does: owned by owner, with its stored name,
// placed in parent at its design bounds.
template <typename T>
T* Make(Component* owner, Control* parent, std::string name, int left, int top, int width, int height) {
  auto* c = new T(owner);
  c->Name = std::move(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

}  // namespace vcl
