#include <memory>
#include <stdexcept>
#include "TestSupport.h"
#include "peers/headless/User.h"
#include "ui/FormSetup.h"
#include "ui/vcl/EventLoop.h"
#include "ui/vcl/Form.h"

namespace {

class ComponentModelTest : public HeadlessTest {};

TEST_F(ComponentModelTest, EveryComponentReportsTheClassNameTheStoredFilesExpect) {
  vcl::Form form(nullptr, "TSomeFm");
  std::vector<std::pair<vcl::Component*, const char*>> cases = {
      {new vcl::Label(&form), "TLabel"},           {new vcl::Button(&form), "TButton"},
      {new vcl::SpeedButton(&form), "TSpeedButton"}, {new vcl::BitBtn(&form), "TBitBtn"},
      {new vcl::Edit(&form), "TEdit"},             {new vcl::ComboBox(&form), "TComboBox"},
      {new vcl::CheckBox(&form), "TCheckBox"},     {new vcl::RadioButton(&form), "TRadioButton"},
      {new vcl::CheckListBox(&form), "TCheckListBox"}, {new vcl::ListBox(&form), "TListBox"},
      {new vcl::ListView(&form), "TListView"},     {new vcl::ImageList(&form), "TImageList"},
      {new vcl::ToolBar(&form), "TToolBar"},       {new vcl::ToolButton(&form), "TToolButton"},
      {new vcl::PageControl(&form), "TPageControl"}, {new vcl::TabSheet(&form), "TTabSheet"},
      {new vcl::GroupBox(&form), "TGroupBox"},     {new vcl::Panel(&form), "TPanel"},
      {new vcl::Bevel(&form), "TBevel"},           {new vcl::ProgressBar(&form), "TProgressBar"},
      {new vcl::Timer(&form), "TTimer"},           {new vcl::PopupMenu(&form), "TPopupMenu"},
      {new vcl::MainMenu(&form), "TMainMenu"},     {new vcl::MenuItem(&form), "TMenuItem"},
      {new vcl::TreeView(&form), "TTreeView"},     {new vcl::Image(&form), "TImage"},
      {new vcl::SaveDialog(&form), "TSaveDialog"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].first->ClassName(), cases[i].second);
    EXPECT_EQ(cases[i].first->ComponentIndex(), static_cast<int>(i)) << "creation order";
    EXPECT_EQ(cases[i].first->Owner(), &form);
  }
  EXPECT_EQ(form.ClassName(), "TSomeFm");
  EXPECT_EQ(form.ParentClassName(), "TForm");
  EXPECT_EQ(form.ComponentIndex(), -1);
}

TEST_F(ComponentModelTest, OwnershipAndParentageAreIndependentAndFreedSafely) {
  vcl::Form form(nullptr, "TSomeFm");
  auto* group = new vcl::GroupBox(&form);
  group->SetParent(&form);
  auto* panel = new vcl::Panel(&form);
  panel->SetParent(group);
  auto* a = new vcl::Button(&form);
  a->SetParent(panel);
  auto* b = new vcl::Button(&form);
  b->Name = "B";
  b->SetParent(panel);
  EXPECT_EQ(b->ChildIndex(), 1);
  EXPECT_EQ(b->ParentForm(), &form);
  delete a;
  EXPECT_EQ(panel->ChildCount(), 1);
  EXPECT_EQ(b->ChildIndex(), 0);
  EXPECT_EQ(form.ComponentCount(), 3);
  EXPECT_EQ(b->ComponentIndex(), 2);
  delete panel;  // a child it does not own is left without a parent, not freed
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(form.FindComponent(b->Name), b);
}

// A window with the common set-up, closed by Escape.
class TEscFm : public vcl::Form {
 public:
  TEscFm() : vcl::Form(nullptr, "TEscFm") {
    SetBounds(0, 0, 200, 100);
    edit = new vcl::Edit(this);
    edit->SetParent(this);
    OnCreate = [this](vcl::Component&) { ui::SetupToolWindow(*this); };
    OnKeyPress = [this](vcl::Component&, char16_t& k) { ui::CloseOnEscape(*this, k); };
    OnClose = [this](vcl::Component&, vcl::CloseAction& a) {
      ++closes;
      if (refuse) a = vcl::CloseAction::None;
    };
    DoCreate();
  }
  vcl::Edit* edit;
  int closes = 0;
  bool refuse = false;
};

TEST_F(ComponentModelTest, TheSharedSetUpAddsToolWindowStyleGrowsTheClientAndPreviewsKeys) {
  TEscFm form;
  EXPECT_TRUE(form.ToolWindowStyle);
  EXPECT_EQ(form.ClientHeight(), 101);
  EXPECT_TRUE(form.KeyPreview);
  EXPECT_TRUE(form.StayOnTop);
  EXPECT_EQ(form.Position, vcl::FormPosition::ScreenCenter);
  EXPECT_EQ(form.GetFont().Name, "Tahoma");
  EXPECT_EQ(form.GetFont().Height, -11);
  EXPECT_FALSE(form.Scaled);
}

TEST_F(ComponentModelTest, EscapeTypedInAControlReachesTheFormAndEndsTheModalLoop) {
  TEscFm form;
  platform->Script("TEscFm", [&](vcl::Form&) { headless::PressKey(*form.edit, 27); });
  EXPECT_EQ(form.ShowModal(), vcl::mrCancel);
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.closes, 1);
  EXPECT_EQ(form.edit->Text(), "");  // the key did not reach the edit
}

TEST_F(ComponentModelTest, ACloseHandlerCanRefuseModalAndModelessCloses) {
  TEscFm form;
  form.refuse = true;
  form.Show();
  form.Close();
  EXPECT_TRUE(form.Visible());
  form.refuse = false;
  form.Close();
  EXPECT_FALSE(form.Visible());

  int step = 0;
  platform->Script("TEscFm", [&](vcl::Form& f) { form.refuse = true; ++step; headless::ClickCloseBox(f); });
  platform->Script("TEscFm", [&](vcl::Form& f) {
    EXPECT_TRUE(f.Visible());  // the refused close left the loop running
    form.refuse = false;
    ++step;
    headless::ClickCloseBox(f);
  });
  EXPECT_EQ(form.ShowModal(), vcl::mrCancel);
  EXPECT_EQ(step, 2);
}

// A progress-like window that closes itself from a 10 ms timer once activated.
class TTimedFm : public vcl::Form {
 public:
  TTimedFm() : vcl::Form(nullptr, "TTimedFm") {
    timer = new vcl::Timer(this);
    timer->SetInterval(10);
    timer->OnTimer = [this](vcl::Component&) { Close(); };
    OnActivate = [this](vcl::Component&) { timer->SetEnabled(true); };
  }
  vcl::Timer* timer;
};

TEST_F(ComponentModelTest, TimersRunOnThePlatformClockAndCloseAModalWindow) {
  TTimedFm form;
  int64_t before = platform->NowMs();
  EXPECT_EQ(form.ShowModal(), vcl::mrCancel);
  EXPECT_GE(platform->NowMs() - before, 10);
  EXPECT_LT(platform->NowMs() - before, 1000);
}

TEST_F(ComponentModelTest, AModalLoopDisablesTheOtherWindowsWhileItRuns) {
  TEscFm other;
  other.Show();
  TEscFm modal;
  bool otherEnabledInside = true;
  platform->Script("TEscFm", [&](vcl::Form& f) {
    otherEnabledInside = other.Enabled();
    f.SetModalResult(vcl::mrOk);
  });
  EXPECT_EQ(modal.ShowModal(), vcl::mrOk);
  EXPECT_FALSE(otherEnabledInside);
  EXPECT_TRUE(other.Enabled());
}

TEST_F(ComponentModelTest, PostedCallsAndReleaseRunFromTheLoop) {
  int calls = 0;
  vcl::EventLoop::Instance().Post([&] { ++calls; });
  EXPECT_EQ(calls, 0);
  vcl::EventLoop::Instance().ProcessMessages();
  EXPECT_EQ(calls, 1);

  auto* form = new TEscFm;
  form->Show();
  size_t alive = vcl::AllForms().size();
  form->Release();
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(vcl::AllForms().size(), alive);
  vcl::EventLoop::Instance().ProcessMessages();
  EXPECT_EQ(vcl::AllForms().size(), alive - 1);
}

TEST_F(ComponentModelTest, AnUnansweredModalWindowEndsCancelledInsteadOfHanging) {
  TEscFm form;
  EXPECT_EQ(form.ShowModal(), vcl::mrCancel);
  // One that keeps refusing to close is given up too.
  form.refuse = true;
  platform->Answer = [](vcl::Form& f) { f.Close(); return true; };
  EXPECT_EQ(form.ShowModal(), vcl::mrCancel);
}

TEST_F(ComponentModelTest, UserInputGoesThroughTheModel) {
  vcl::Form form(nullptr, "TSomeFm");
  auto* combo = new vcl::ComboBox(&form);
  combo->SetParent(&form);
  combo->SetItems({"a", "b"});
  int changes = 0;
  combo->OnChange = [&](vcl::Component&) { ++changes; };
  combo->SetItemIndex(0);
  EXPECT_EQ(changes, 0);  // code does not raise the change event, the user does
  headless::PickComboItem(*combo, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(combo->Text(), "b");
  EXPECT_FALSE(combo->SetItemIndex(5));
  EXPECT_EQ(combo->ItemIndex(), 1);

  auto* r1 = new vcl::RadioButton(&form);
  r1->SetParent(&form);
  auto* r2 = new vcl::RadioButton(&form);
  r2->SetParent(&form);
  headless::Click(*r1);
  headless::Click(*r2);
  EXPECT_FALSE(r1->Checked());
  EXPECT_TRUE(r2->Checked());

  auto* edit = new vcl::Edit(&form);
  edit->SetParent(&form);
  int exits = 0;
  edit->OnExit = [&](vcl::Component&) { ++exits; };
  headless::Type(*edit, "ab\bc");
  EXPECT_EQ(edit->Text(), "ac");
  headless::MoveFocusAway(*edit);
  EXPECT_EQ(exits, 1);

  auto* list = new vcl::ListView(&form);
  list->SetParent(&form);
  list->AddColumn("A", 10);
  list->AddItem({"x", {"1"}, -1});
  list->AddItem({"y", {}, -1});
  int dbl = 0;
  list->OnDblClick = [&](vcl::Component&) { ++dbl; };
  headless::DoubleClickRow(*list, 1);
  EXPECT_EQ(list->Selected(), 1);
  EXPECT_EQ(dbl, 1);
  list->DeleteItem(1);
  EXPECT_EQ(list->Selected(), -1);

  auto* pages = new vcl::PageControl(&form);
  pages->SetParent(&form);
  auto* p1 = new vcl::TabSheet(&form);
  p1->SetParent(pages);
  auto* p2 = new vcl::TabSheet(&form);
  p2->SetParent(pages);
  pages->UserSelectPage(1);
  EXPECT_EQ(pages->ActivePageIndex(), 1);
  EXPECT_FALSE(p1->Visible());
  EXPECT_TRUE(p2->Visible());
  EXPECT_EQ(p2->PageIndex(), 1);
}

TEST_F(ComponentModelTest, AListReadsTheOwnersRowsWhenAskedAndHoldsThemOnceEdited) {
  vcl::Form form(nullptr, "TForm");
  auto* list = new vcl::ListView(&form);
  list->SetParent(&form);
  std::vector<std::string> model = {"a", "b", "c"};
  int reads = 0;
  list->SetRows(3, [&](int row) {
    ++reads;
    return vcl::ListItem{model[static_cast<size_t>(row)], {std::to_string(row)}, row % 2};
  });
  EXPECT_EQ(reads, 0);  // nothing is read before it is shown
  ASSERT_EQ(list->Items().size(), 3u);
  model[1] = "B";  // the owner's model is what the list shows
  EXPECT_EQ(list->Items()[1].Caption, "B");
  EXPECT_EQ(list->Items()[2].SubItems, std::vector<std::string>{"2"});
  EXPECT_EQ(list->Items()[1].ImageIndex, 1);
  EXPECT_EQ(list->Row(3).Caption, "");  // past the end: an empty row, no read
  list->SetSelected(2);
  // Editing one row takes the rows over: the others keep what they showed.
  list->SetItem(0, {"x", {}, -1});
  model = {"-", "-", "-"};
  std::vector<std::string> shown;
  for (const auto& item : list->Items()) shown.push_back(item.Caption);
  EXPECT_EQ(shown, (std::vector<std::string>{"x", "B", "c"}));
  EXPECT_EQ(list->Selected(), 2);
  // Fewer rows drop a selection past them.
  list->SetRows(1, [](int) { return vcl::ListItem{"only", {}, -1}; });
  EXPECT_EQ(list->Selected(), -1);
  EXPECT_EQ(list->Items()[0].Caption, "only");
  list->ClearItems();
  EXPECT_TRUE(list->Items().empty());
}

TEST_F(ComponentModelTest, BitmapsDrawRectanglesWithOutlineAndFill) {
  vcl::Bitmap b(16, 16);
  b.Rectangle(1, 1, 15, 15, vcl::clBlack, vcl::RGB(255, 0, 0));
  EXPECT_EQ(b.Pixel(0, 0), vcl::clWhite);
  EXPECT_EQ(b.Pixel(1, 1), vcl::clBlack);
  EXPECT_EQ(b.Pixel(14, 14), vcl::clBlack);
  EXPECT_EQ(b.Pixel(15, 15), vcl::clWhite);
  EXPECT_EQ(b.Pixel(7, 7), vcl::RGB(255, 0, 0));
  EXPECT_EQ(b.Pixel(99, 0), vcl::clNone);
}

}  // namespace

namespace {

// A released form outlives every handler on the stack: a nested pump under its own handler does
// not free it, the outermost loop does once that handler has returned.
TEST_F(ComponentModelTest, AReleasedFormIsFreedOnlyOnceNoHandlerIsOnTheStack) {
  auto* form = new vcl::Form(nullptr, "TSomeFm");
  auto* close = vcl::Make<vcl::Button>(form, form, "CloseButton", 0, 0, 75, 25);
  auto* work = vcl::Make<vcl::Button>(form, form, "WorkButton", 0, 30, 75, 25);
  close->OnClick = [form](vcl::Component&) { form->Release(); };
  const vcl::WeakRef<vcl::Form> handle(form);
  bool liveAfterPump = false;
  work->OnClick = [&](vcl::Component&) {
    headless::Click(*close);  // the user closes the window while this handler pumps
    vcl::EventLoop::Instance().ProcessMessages();
    liveAfterPump = handle && form->Caption().empty();  // the form may still be touched here
  };
  form->Show();
  headless::Click(*work);
  EXPECT_TRUE(liveAfterPump);
  EXPECT_FALSE(handle);
  EXPECT_EQ(vcl::EventLoop::Instance().ReleasedCount(), 0u);
}

// A window released while a modal loop runs is freed by that loop; once the loop ends it enables
// only the windows it disabled, never one made meanwhile (often at the freed one's address).
TEST_F(ComponentModelTest, AWindowReleasedInsideAModalLoopIsFreedAndNeverTouchedAgain) {
  auto* gone = new vcl::Form(nullptr, "TGoneFm");
  gone->Show();
  const vcl::WeakRef<vcl::Form> goneHandle(gone);
  vcl::Form modal(nullptr, "TModalFm");
  std::unique_ptr<vcl::Form> later;
  bool freedInside = false;
  platform->Script("TModalFm", [&](vcl::Form&) { gone->Release(); });
  platform->Script("TModalFm", [&](vcl::Form& f) {
    freedInside = !goneHandle;
    later = std::make_unique<vcl::Form>(nullptr, "TLaterFm");
    later->Show();
    later->SetEnabled(false);  // disabled by its own code, not by the loop
    f.SetModalResult(vcl::mrOk);
  });
  EXPECT_EQ(modal.ShowModal(), vcl::mrOk);
  EXPECT_TRUE(freedInside) << "the loop did not free the released window";
  ASSERT_TRUE(later);
  EXPECT_FALSE(later->Enabled()) << "the loop enabled a window it never disabled";
}

// The active control's exit event belongs to a user leaving it, not to its destruction: a form
// freed with a focused control runs none of its OnExit handlers.
TEST_F(ComponentModelTest, DestroyingTheFocusedControlRaisesNoExitEvent) {
  int exits = 0;
  auto* form = new vcl::Form(nullptr, "TSomeFm");
  auto* edit = vcl::Make<vcl::Edit>(form, form, "Edit1", 0, 0, 75, 21);
  edit->OnExit = [&](vcl::Component&) { ++exits; };
  form->Show();
  edit->SetFocus();
  delete edit;
  EXPECT_EQ(exits, 0);
  EXPECT_EQ(form->ActiveControl(), nullptr);
  auto* second = vcl::Make<vcl::Edit>(form, form, "Edit2", 0, 30, 75, 21);
  second->OnExit = [&](vcl::Component&) { ++exits; };
  second->SetFocus();
  delete form;
  EXPECT_EQ(exits, 0);
}

// Released outside any handler: the next round of the loop frees it.
TEST_F(ComponentModelTest, AFormReleasedFromTheLoopIsFreedByTheNextRound) {
  auto* form = new vcl::Form(nullptr, "TSomeFm");
  const vcl::WeakRef<vcl::Form> handle(form);
  form->Release();
  EXPECT_TRUE(handle);
  EXPECT_FALSE(form->Visible());
  vcl::EventLoop::Instance().RunDue();
  EXPECT_FALSE(handle);
}

}  // namespace

namespace {

// A failure thrown through a modal loop leaves no modal state behind: the depth is back, the
// forms it disabled are enabled, the dialog is no longer modal.
TEST_F(ComponentModelTest, AFailureThroughAModalLoopPutsTheModalStateBack) {
  vcl::Form main(nullptr, "TMainFm");
  main.Show();
  vcl::Form dialog(nullptr, "TModalFm");
  platform->Script("TModalFm", [](vcl::Form&) { throw std::runtime_error("a handler failed"); });
  EXPECT_THROW(dialog.ShowModal(), std::runtime_error);
  EXPECT_EQ(vcl::EventLoop::Instance().ModalDepth(), 0);
  EXPECT_TRUE(main.Enabled());
  EXPECT_FALSE(dialog.IsModal());
  EXPECT_FALSE(dialog.Visible());
}

}  // namespace
