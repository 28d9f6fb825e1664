// Every kind of control on a real window: the native control shows what the model holds, follows
// the model's changes, and hands the user's actions back to the model.
#include <memory>
#include <string>

#include "Win32TestSupport.h"
#include "WindowProbe.h"
#include "peers/win32/Peers.h"
#include "platform/win32/WinText.h"
#include "ui/ListExport.h"
#include "ui/vcl/EventLoop.h"
#include "ui/vcl/Form.h"

namespace {

// The window behind a component, or null when it has no peer. Tests that need the handle assert on
// it, since messages to a null window would fail without saying why.
HWND Hwnd(const vcl::Component* c) {
  auto* peer = win32::WinPeer::Of(c);
  return peer ? peer->Hwnd() : nullptr;
}

// A 16 x 16 picture with a black frame and the given fill. The two pixels around the square keep
// clNone, so each glyph has an unpainted margin.
vcl::Bitmap Square(vcl::TColor c) {
  vcl::Bitmap b(16, 16, vcl::clNone);
  b.Rectangle(2, 2, 14, 14, vcl::clBlack, c);
  return b;
}

// One form with a control of every kind, laid out as a designer would.
struct AllControls {
  // The form is passed as owner to each component, and only the form is held by a smart pointer.
  // The raw pointers below are good for as long as the form lives.
  explicit AllControls() : form(new vcl::Form(nullptr, "TAllControlsFm")) {
    form->SetCaption("Controls");
    form->SetBounds(0, 0, 560, 400);
    // Positions count from the parent's corner: radio1 at 8, 18 inside the group at 8, 100 lies at
    // about 16, 118 on the form.
    auto place = [&](vcl::Control* c, vcl::Control* parent, int l, int t, int w, int h) {
      c->SetParent(parent);
      c->SetBounds(l, t, w, h);
    };
    label = new vcl::Label(form.get());
    place(label, form.get(), 8, 8, 100, 13);
    label->SetCaption("A label");
    edit = new vcl::Edit(form.get());
    place(edit, form.get(), 8, 26, 120, 21);
    edit->SetText("12,5");
    combo = new vcl::ComboBox(form.get());
    place(combo, form.get(), 8, 52, 120, 21);
    combo->SetItems({"mm", "sm", "inch"});
    combo->SetItemIndex(1);
    check = new vcl::CheckBox(form.get());
    place(check, form.get(), 8, 80, 120, 17);
    check->SetCaption("Check me");
    group = new vcl::GroupBox(form.get());
    place(group, form.get(), 8, 100, 130, 70);
    group->SetCaption("Group");
    radio1 = new vcl::RadioButton(form.get());
    place(radio1, group, 8, 18, 100, 17);
    radio1->SetCaption("First");
    // Starts as the chosen one of the pair, so that choosing radio2 later has something to clear.
    radio1->SetChecked(true);
    radio2 = new vcl::RadioButton(form.get());
    place(radio2, group, 8, 40, 100, 17);
    radio2->SetCaption("Second");
    list = new vcl::ListBox(form.get());
    place(list, form.get(), 8, 176, 130, 60);
    list->SetItems({"one", "two", "three"});
    checks = new vcl::CheckListBox(form.get());
    place(checks, form.get(), 8, 242, 130, 60);
    checks->AddItem("alpha", true);
    checks->AddItem("beta", false);
    // Filled before the list view and the tool bar use it: their items name pictures by index, 0
    // for the red square and 1 for the green.
    images = new vcl::ImageList(form.get());
    images->Add(Square(vcl::RGB(200, 40, 40)));
    images->Add(Square(vcl::RGB(40, 160, 40)));
    view = new vcl::ListView(form.get());
    place(view, form.get(), 150, 8, 250, 100);
    view->AddColumn("Name", 120);
    view->AddColumn("Size", 80);
    view->SetSmallImages(images);
    view->AddItem({"Sheet A", {"1,5 m"}, 0});
    view->AddItem({"Sheet B", {"2 m"}, 1});
    bar = new vcl::ToolBar(form.get());
    place(bar, form.get(), 150, 112, 250, 26);
    bar->Images = images;
    // The buttons get a parent but no bounds, since a tool bar lays out its own buttons. tools[i]
    // shows picture i.
    for (int i = 0; i < 2; ++i) {
      auto* b = new vcl::ToolButton(form.get());
      b->SetParent(bar);
      b->ImageIndex = i;
      tools[i] = b;
    }
    pages = new vcl::PageControl(form.get());
    place(pages, form.get(), 150, 142, 250, 110);
    for (int i = 0; i < 2; ++i) {
      sheets[i] = new vcl::TabSheet(form.get());
      sheets[i]->SetParent(pages);
      sheets[i]->SetCaption(i == 0 ? "General" : "More");
    }
    // The first page is in front, so onSheet, which sits on the second, starts out hidden.
    pages->SetActivePageIndex(0);
    onSheet = new vcl::Button(form.get());
    place(onSheet, sheets[1], 8, 8, 90, 25);
    onSheet->SetCaption("On sheet 2");
    panel = new vcl::Panel(form.get());
    place(panel, form.get(), 150, 258, 120, 40);
    panel->SetCaption("Panel");
    bevel = new vcl::Bevel(form.get());
    place(bevel, form.get(), 280, 258, 120, 40);
    progress = new vcl::ProgressBar(form.get());
    place(progress, form.get(), 150, 304, 250, 16);
    progress->SetPosition(40);
    image = new vcl::Image(form.get());
    place(image, form.get(), 410, 8, 48, 48);
    image->Stretch = true;
    image->SetPicture(Square(vcl::RGB(40, 40, 200)));
    tree = new vcl::TreeView(form.get());
    place(tree, form.get(), 410, 62, 140, 100);
    // One root with two children makes three nodes. Nodes() is changed in place, which the tree
    // cannot notice, so NodesChanged has to follow.
    tree->Nodes() = {{"Root", {{"Child 1", {}}, {"Child 2", {}}}}};
    tree->NodesChanged();
    speed = new vcl::SpeedButton(form.get());
    place(speed, form.get(), 410, 168, 25, 25);
    speed->SetGlyph(Square(vcl::RGB(220, 180, 40)));
    bit = new vcl::BitBtn(form.get());
    place(bit, form.get(), 440, 168, 100, 25);
    bit->SetCaption("Glyph");
    bit->SetGlyph(Square(vcl::RGB(40, 180, 180)));
  }

  std::unique_ptr<vcl::Form> form;
  vcl::Label* label;
  vcl::Edit* edit;
  vcl::ComboBox* combo;
  vcl::CheckBox* check;
  vcl::GroupBox* group;
  vcl::RadioButton *radio1, *radio2;
  vcl::ListBox* list;
  vcl::CheckListBox* checks;
  vcl::ImageList* images;
  vcl::ListView* view;
  vcl::ToolBar* bar;
  vcl::ToolButton* tools[2];
  vcl::PageControl* pages;
  vcl::TabSheet* sheets[2];
  vcl::Button* onSheet;
  vcl::Panel* panel;
  vcl::Bevel* bevel;
  vcl::ProgressBar* progress;
  vcl::Image* image;
  vcl::TreeView* tree;
  vcl::SpeedButton* speed;
  vcl::BitBtn* bit;
};

class ControlPeersTest : public Win32Test {
 protected:
  // Handling one message can post another, so the queue is worked through several times before the
  // windows are looked at.
  void Pump() {
    for (int i = 0; i < 5; ++i) vcl::EventLoop::Instance().ProcessMessages();
  }
};

TEST_F(ControlPeersTest, NativeControlsShowTheModel) {
  AllControls ui;
  ui.form->Show();
  Pump();
  struct Case {
    vcl::Component* component;
    const wchar_t* cls;
  };
  // Window classes do not match the model's classes one to one. In Win32, check boxes, group
  // boxes, radio buttons and push buttons are all of class Button and differ by style, and the
  // check list is a ListBox. Names such as TPanel or TTabSheet are window classes named after the
  // control, as the form's own class is.
  const Case kinds[] = {
      {ui.label, L"Static"},          {ui.edit, L"Edit"},
      {ui.combo, L"ComboBox"},        {ui.check, L"Button"},
      {ui.group, L"Button"},          {ui.radio1, L"Button"},
      {ui.list, L"ListBox"},          {ui.checks, L"ListBox"},
      {ui.view, L"SysListView32"},    {ui.bar, L"ToolbarWindow32"},
      {ui.pages, L"SysTabControl32"}, {ui.sheets[0], L"TTabSheet"},
      {ui.panel, L"TPanel"},          {ui.bevel, L"Static"},
      {ui.progress, L"msctls_progress32"}, {ui.image, L"TImage"},
      {ui.tree, L"SysTreeView32"},    {ui.speed, L"TSpeedButton"},
      {ui.bit, L"Button"},            {ui.form.get(), L"TAllControlsFm"},
  };
  for (const Case& k : kinds) {
    HWND h = Hwnd(k.component);
    // A missing window ends the test here, because the messages sent below would have no receiver.
    ASSERT_TRUE(h) << k.component->ClassName();
    EXPECT_EQ(probe::ClassOf(h), k.cls) << k.component->ClassName();
  }
  // Children sit in their containers.
  EXPECT_EQ(GetParent(Hwnd(ui.radio1)), Hwnd(ui.group));
  EXPECT_EQ(GetParent(Hwnd(ui.onSheet)), Hwnd(ui.sheets[1]));
  EXPECT_EQ(GetParent(Hwnd(ui.sheets[0])), Hwnd(ui.pages));

  EXPECT_EQ(win32::WindowText(Hwnd(ui.edit)), "12,5");
  EXPECT_EQ(SendMessageW(Hwnd(ui.combo), CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(Hwnd(ui.combo), CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageW(Hwnd(ui.radio1), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(Hwnd(ui.radio2), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(Hwnd(ui.list), LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(Hwnd(ui.checks), LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(Hwnd(ui.view), LVM_GETITEMCOUNT, 0, 0), 2);
  wchar_t sub[32] = {};
  // The row is passed in the message's wParam and the column in iSubItem, both counted from 0. Row
  // 1, column 1 is the size of "Sheet B", "2 m". The text is copied into sub, whose length the
  // structure has to state.
  LVITEMW it{};
  it.iSubItem = 1;
  it.pszText = sub;
  it.cchTextMax = 32;
  SendMessageW(Hwnd(ui.view), LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&it));
  EXPECT_STREQ(sub, L"2 m");
  // Asked through the peer, since the height of a row is known to the native list alone.
  EXPECT_GT(ui.view->Peer()->ItemHeight(), 0);
  EXPECT_EQ(SendMessageW(Hwnd(ui.bar), TB_BUTTONCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(Hwnd(ui.pages), TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_TRUE(IsWindowVisible(Hwnd(ui.sheets[0])));
  EXPECT_FALSE(IsWindowVisible(Hwnd(ui.sheets[1])));
  EXPECT_EQ(SendMessageW(Hwnd(ui.progress), PBM_GETPOS, 0, 0), 40);
  EXPECT_EQ(SendMessageW(Hwnd(ui.tree), TVM_GETCOUNT, 0, 0), 3);
  // The module's manifest put the version 6 controls in: only their buttons know their ideal size.
  SIZE ideal{};
  EXPECT_TRUE(SendMessageW(Hwnd(ui.bit), BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));

  // The window has to be drawn before its picture is taken. The result of the screenshot is not
  // checked, so a run that cannot take one goes on.
  probe::LetPaint(Hwnd(ui.form.get()));
  probe::TryScreenshot(std::string(RALO_SCREENSHOT_DIR) + "/controls.png", Hwnd(ui.form.get()));

  // The model changes; the windows follow.
  ui.combo->SetItemIndex(2);
  ui.radio2->SetChecked(true);
  ui.view->AddItem({"Sheet C", {"3 m"}, 0});
  ui.pages->SetActivePageIndex(1);
  ui.progress->SetPosition(90);
  ui.label->SetCaption("Changed");
  ui.checks->SetChecked(1, true);
  EXPECT_EQ(SendMessageW(Hwnd(ui.combo), CB_GETCURSEL, 0, 0), 2);
  // radio1 was never touched: choosing radio2 under the same parent has to clear it in the native
  // control as well.
  EXPECT_EQ(SendMessageW(Hwnd(ui.radio1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(Hwnd(ui.radio2), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(Hwnd(ui.view), LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(Hwnd(ui.pages), TCM_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(IsWindowVisible(Hwnd(ui.sheets[0])));
  EXPECT_TRUE(IsWindowVisible(Hwnd(ui.sheets[1])));
  // IsWindowVisible is true only if the parents are visible too, so this also proves that the
  // second sheet is shown.
  EXPECT_TRUE(IsWindowVisible(Hwnd(ui.onSheet)));
  EXPECT_EQ(SendMessageW(Hwnd(ui.progress), PBM_GETPOS, 0, 0), 90);
  EXPECT_EQ(win32::WindowText(Hwnd(ui.label)), "Changed");

  // Hints go to the form's tooltip window, one tool per control; an empty hint removes it.
  ui.edit->SetShowHint(true);
  ui.edit->SetHint("Width in mm\rwithout the margins");
  // The tooltip window belongs to the form's peer and not to the peer of the edit, hence the cast
  // to the more specific type.
  auto* formPeer = dynamic_cast<win32::FormPeer*>(win32::WinPeer::Of(ui.form.get()));
  ASSERT_TRUE(formPeer);
  HWND tips = formPeer->Tooltip();
  // The edit is the only control with a hint so far, which makes the count exactly 1.
  EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
  wchar_t tip[80] = {};
  TOOLINFOW ti{};
  // The tooltip finds a tool by the pair of hwnd and uId. Here the form is the window and the
  // edit's handle serves as the identifier, so both must match what the peer registered. cbSize
  // has to be set first, as the control uses it to tell the structure's version.
  ti.cbSize = sizeof ti;
  ti.hwnd = Hwnd(ui.form.get());
  ti.uId = reinterpret_cast<UINT_PTR>(Hwnd(ui.edit));
  ti.lpszText = tip;
  // The 80 is the size of tip in characters, which limits what is copied.
  SendMessageW(tips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(tip, L"Width in mm\rwithout the margins");
  ui.edit->SetHint("");
  EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 0);
  ui.form->Hide();
}

TEST_F(ControlPeersTest, UserActionsReachTheModel) {
  AllControls ui;
  int clicks = 0, toolClicks = 0, pageChanges = 0, checkToggles = 0, selects = 0;
  // The handlers only count, so the checks below show both that an action arrived and that it
  // arrived once.
  ui.bit->OnClick = [&](vcl::Component&) { ++clicks; };
  ui.tools[1]->OnClick = [&](vcl::Component&) { ++toolClicks; };
  ui.pages->OnChange = [&](vcl::Component&) { ++pageChanges; };
  ui.checks->OnClickCheck = [&](vcl::Component&) { ++checkToggles; };
  ui.view->OnSelectItem = [&](vcl::Component&) { ++selects; };
  ui.form->Show();
  Pump();

  // BM_CLICK makes the button go through press and release and notify its parent, the same way as
  // a real click. The model has to follow from that notification.
  SendMessageW(Hwnd(ui.check), BM_CLICK, 0, 0);
  EXPECT_TRUE(ui.check->Checked());
  EXPECT_EQ(SendMessageW(Hwnd(ui.check), BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageW(Hwnd(ui.radio2), BM_CLICK, 0, 0);
  EXPECT_TRUE(ui.radio2->Checked());
  // The model clears the other radio button too, not just the native pair.
  EXPECT_FALSE(ui.radio1->Checked());
  SendMessageW(Hwnd(ui.bit), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);

  // A click on the second tab.
  RECT tab{};
  // The tab's rectangle comes in client coordinates, which is what the mouse messages expect in
  // their lParam. Asking for it keeps the test free of font and theme sizes.
  SendMessageW(Hwnd(ui.pages), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
  LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  // The messages go straight to the control, so the real mouse pointer plays no part.
  SendMessageW(Hwnd(ui.pages), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(Hwnd(ui.pages), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(ui.pages->ActivePageIndex(), 1);
  // The constructor's SetActivePageIndex(0) ran before the handler was attached, so the click is
  // the one change counted.
  EXPECT_EQ(pageChanges, 1);
  EXPECT_TRUE(IsWindowVisible(Hwnd(ui.onSheet)));

  // A click on the second tool button.
  RECT button{};
  // TB_GETITEMRECT takes the button's index, not its command identifier, so 1 is tools[1], the
  // only one with a handler.
  SendMessageW(Hwnd(ui.bar), TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&button));
  at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  SendMessageW(Hwnd(ui.bar), WM_LBUTTONDOWN, MK_LBUTTON, at);
  // A tool button acts on release, and only if that falls on the same button, so both messages use
  // the same point.
  SendMessageW(Hwnd(ui.bar), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(toolClicks, 1);

  // The check box of the second item of the check list, then the space key on it.
  RECT item{};
  SendMessageW(Hwnd(ui.checks), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  // Five pixels from the left edge lies within the check box; further right would be the text of
  // the item.
  at = MAKELPARAM(item.left + 5, (item.top + item.bottom) / 2);
  SendMessageW(Hwnd(ui.checks), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(Hwnd(ui.checks), WM_LBUTTONUP, 0, at);
  EXPECT_TRUE(ui.checks->Checked(1));
  // The space key works on the selected item, which the click has just made the second one. beta
  // went from unchecked to checked by the click and back by the key, which gives two toggles.
  SendMessageW(Hwnd(ui.checks), WM_CHAR, ' ', 1);
  EXPECT_FALSE(ui.checks->Checked(1));
  EXPECT_EQ(checkToggles, 2);

  // A row of the list view picked by the user: the model hears it once the click settled.
  LVITEMW sel{};
  // stateMask names the bits to change and state gives their new values. Without the mask the
  // message would change nothing.
  sel.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  sel.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(Hwnd(ui.view), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));
  // The selection reaches the model with a delay, so checking before the pump would be too early.
  // However many notifications the list sends, OnSelectItem must run once.
  Pump();
  EXPECT_EQ(ui.view->Selected(), 1);
  EXPECT_EQ(selects, 1);

  // The user picks a combo item.
  SendMessageW(Hwnd(ui.combo), CB_SETCURSEL, 0, 0);
  SendMessageW(Hwnd(ui.form.get()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Hwnd(ui.combo)), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(Hwnd(ui.combo)));
  EXPECT_EQ(ui.combo->ItemIndex(), 0);
  // The text has to change together with the index: item 0 is "mm", where the form started with
  // "sm".
  EXPECT_EQ(ui.combo->Text(), "mm");
  ui.form->Hide();
}

TEST_F(ControlPeersTest, PopupMenuRunsThePickedItem) {
  vcl::Form form(nullptr, "TMenuFm");
  form.SetBounds(0, 0, 200, 100);
  auto* menu = new vcl::PopupMenu(&form);
  std::string picked;
  const char* names[] = {"First", "-", "Second", "Third"};
  for (const char* name : names) {
    auto* item = new vcl::MenuItem(&form);
    item->Name = name;
    item->Caption = name;
    // The item pointer is captured by value because it changes with every turn of the loop; picked
    // outlives the menu's run and is captured by reference.
    item->OnClick = [&picked, item](vcl::Component&) { picked = item->Name; };
    menu->Items().Add(item);
  }
  // Index 3 is "Third", as the separator counts as an item.
  menu->Items().Items(3)->Enabled = false;
  form.Show();
  Pump();
  // Popup does not return until the menu has closed, so the test hands it over together with a
  // driver that acts as the user meanwhile. The driver receives a thread identifier to look for
  // windows on.
  probe::RunWithDriver([&] { menu->Popup(200, 200); },
                       [&](DWORD thread) {
                         // #32768 is the system's window class for menus.
                         HWND popup = probe::WaitForWindow(thread, L"#32768", nullptr);
                         if (!popup) return ADD_FAILURE() << "no menu on screen";
                         // Down to "Second" (the separator is skipped), then Enter.
                         for (UINT key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
                           // The keys are posted because a menu reads them from the message queue
                           // in its own loop. Settle lets one key take effect before the next is
                           // sent.
                           PostMessageW(popup, WM_KEYDOWN, key, 0);
                           probe::Settle(popup);
                         }
                         EXPECT_TRUE(probe::WaitUntilGone(popup));
                       });
  EXPECT_EQ(picked, "Second");
  form.Hide();
}

TEST_F(ControlPeersTest, SaveDialogAddsTheDefaultExtensionOrCancels) {
  struct Case {
    const wchar_t* typed;  // null: the dialog is cancelled
    std::string expected;
  };
  const Case cases[] = {{L"c:\\Ralo\\table", "c:\\Ralo\\table.csv"}, {nullptr, ""}};
  for (const Case& c : cases) {
    // A value the dialog never returns, so an answer that was not assigned cannot pass for a
    // cancelled dialog, which gives an empty string.
    std::string answer = "unset";
    probe::RunWithDriver([&] { answer = platform->SaveFileDialog("csv", "CSV (*.csv)|*.csv"); },
                         [&](DWORD thread) {
                           // #32770 is the system's window class for dialogs.
                           HWND dlg = probe::WaitForWindow(thread, L"#32770", nullptr);
                           if (!dlg) return ADD_FAILURE() << "no save dialog";
                           // The box can appear later than the dialog itself, so it is waited for.
                           // A cancelled dialog does not need it, which is why null is an error
                           // only in the branch that types.
                           HWND name = probe::WaitForFileNameBox(dlg);
                           if (c.typed) {
                             if (!name) return ADD_FAILURE() << "no file name box";
                             // The text is set from outside the dialog's own code, so the call has
                             // a limit: after 5000 ms, or at once if the dialog hangs, it gives up
                             // rather than block the driver.
                             SendMessageTimeoutW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.typed),
                                                 SMTO_ABORTIFHUNG, 5000, nullptr);
                             // Posted, not sent: the driver goes on at once and can wait for the
                             // dialog to close.
                             PostMessageW(dlg, WM_COMMAND, IDOK, 0);
                           } else {
                             PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
                           }
                           EXPECT_TRUE(probe::WaitUntilGone(dlg));
                         });
    EXPECT_EQ(answer, c.expected);
  }
}

TEST_F(ControlPeersTest, SavingAListWritesTheFileChosenInTheDialogInTheAnsiCodePage) {
  // The list has no owner and no window; the export reads the columns and items of the model.
  vcl::ListView list(nullptr);
  list.AddColumn("Name", 80);
  list.AddColumn("Size", 40);
  // The literal is split before the "e", which would otherwise count as a hex digit of the escape.
  // The cell "1;2" holds a semicolon, which goes into the file without quotes.
  list.AddItem({"Gr\xC3\xB6\xC3\x9F" "e", {"1;2"}, -1});  // "Größe"
  bool saved = false;
  probe::RunWithDriver([&] { saved = ui::SaveListViewToCSV(list); },
                       [&](DWORD thread) {
                         HWND dlg = probe::WaitForWindow(thread, L"#32770", nullptr);
                         if (!dlg) return ADD_FAILURE() << "no save dialog";
                         HWND name = probe::WaitForFileNameBox(dlg);
                         if (!name) return ADD_FAILURE() << "no file name box";
                         const wchar_t* typed = L"c:\\Ralo\\rows.txt";
                         SendMessageTimeoutW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed), SMTO_ABORTIFHUNG,
                                             5000, nullptr);
                         PostMessageW(dlg, WM_COMMAND, IDOK, 0);
                         EXPECT_TRUE(probe::WaitUntilGone(dlg));
                       });
  // Checked after RunWithDriver returns, when the save has finished and the file is closed.
  EXPECT_TRUE(saved);
  // Another extension gets ".csv" appended; the text is in the ANSI code page, no byte-order mark.
  HANDLE f = CreateFileW(L"c:\\Ralo\\rows.txt.csv", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // Without the file there is nothing to compare, so the test stops here.
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  char buf[256] = {};
  DWORD got = 0;
  ReadFile(f, buf, sizeof buf, &got, nullptr);
  // The handle must be closed before the deletion: it was opened without sharing for deletion, so
  // DeleteFileW would fail while it is open.
  CloseHandle(f);
  // Removed before the comparison, so a failed check leaves no file behind for the next run.
  DeleteFileW(L"c:\\Ralo\\rows.txt.csv");
  char expected[64];
  // The expected bytes are made with the system's own code page, so the test does not depend on
  // which one is set. The length -1 converts up to and including the closing null, which n then
  // counts. In a code page with one byte per character that is 12 + 12 + 1 = 25, and n - 1 leaves
  // the 24 bytes of text.
  const int n = WideCharToMultiByte(CP_ACP, 0, L"Name;Size;\r\nGr\u00f6\u00dfe;1;2;\r\n", -1, expected, sizeof expected,
                                    nullptr, nullptr);
  EXPECT_EQ(std::string(buf, got), std::string(expected, static_cast<size_t>(n - 1)));
}

}  // namespace
