/*
 * Drives the numeric edit field and the number dialog built on it through simulated keys and focus
 * changes. The field holds its value in a base unit, millimetres for lengths, and shows it
 * multiplied by a factor. Limits are applied partly while typing and completely on leaving, so
 * many tests look at the text twice, before and after MoveFocusAway. The random test at the end of
 * the field tests checks the same rules over many mixed inputs. The dialog tests register a script
 * before each call, because InputNumberDialog does not return until the dialog is closed.
 */
#include <cmath>
#include <random>

#include "TestSupport.h"
#include "peers/headless/User.h"
#include "ui/RaloDialogs.h"
#include "ui/RaloNumericEdit.h"

namespace {

using ui::TRaloNumericEdit;

class NumericEditTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    form = std::make_unique<vcl::Form>(nullptr, "TTestFm");
  }
  void TearDown() override {
    // The form goes first, together with the edits it owns, while the headless platform set up by
    // the base class still exists.
    form.reset();
    HeadlessTest::TearDown();
  }
  // Limits of 0 and 0 mean that there are none. The change handler is attached last, so the setup
  // calls are not counted in changes.
  TRaloNumericEdit* Make(ui::TRaloValueType type, double min, double max, uint8_t decimal = 2) {
    auto* e = new TRaloNumericEdit(form.get());
    e->SetParent(form.get());
    e->SetValueType(type);
    e->SetDecimal(decimal);
    e->SetMinValue(min);
    e->SetMaxValue(max);
    e->OnChange = [this](vcl::Component&) { ++changes; };
    return e;
  }
  // Selects the whole text and types over it.
  static void Retype(TRaloNumericEdit& e, const std::string& text) {
    e.SetFocus();
    e.SetSelection(0, static_cast<int>(e.Text().size()));
    headless::Type(e, text);
  }
  std::unique_ptr<vcl::Form> form;
  int changes = 0;
};

TEST_F(NumericEditTest, StartsAtZeroWithTheDesignDefaults) {
  // Made without owner or parent: the defaults have to hold before the field is on a form.
  TRaloNumericEdit e(nullptr);
  EXPECT_EQ(e.ClassName(), "TRaloNumericEdit");
  EXPECT_EQ(e.Text(), "0");
  EXPECT_EQ(e.Width(), 120);
  EXPECT_EQ(e.Height(), 20);
  EXPECT_EQ(e.Decimal(), 2);
  EXPECT_EQ(e.Koef(), 1.0);
  EXPECT_EQ(e.MinKoef(), 0.001);
  EXPECT_EQ(e.MaxKoef(), 1000.0);
  EXPECT_EQ(e.ValueType(), ui::vtInteger);
  EXPECT_EQ(e.ConvertTo(), ui::ctMM);
  EXPECT_FALSE(e.EnableConvert());
}

// A number outside the limits stays as long as more digits could bring it inside: with 10 to 100,
// "5" may become 50, so it waits and turns into 10 only on leaving. When more digits could only
// lead further away, the limit is put in at once: "150" becomes 100, and with an upper limit of
// -10 a typed "5" becomes -10.
TEST_F(NumericEditTest, TypingFollowsTheLimits) {
  struct Case {
    const char* what;
    ui::TRaloValueType type;
    double min, max;
    const char* typed;
    const char* textWhileTyping;
    double value;
    const char* textAfterLeaving;
  };
  const Case cases[] = {
      {"too small waits", ui::vtInteger, 10, 100, "5", "5", 10, "10"},
      {"too large is cut at once", ui::vtInteger, 10, 100, "150", "100", 100, "100"},
      {"no limits", ui::vtInteger, 0, 0, "-12345", "-12345", -12345, "-12345"},
      {"a sign the limits forbid", ui::vtInteger, 1, 100, "-5", "1", 1, "1"},
      {"negative upper limit", ui::vtInteger, -100, -10, "5", "-10", -10, "-10"},
      {"too far below zero", ui::vtInteger, -100, -10, "-500", "-100", -100, "-100"},
      {"cleared keeps the value", ui::vtInteger, 0, 0, "\b", "", 0, "0"},
      {"a lone minus keeps the value", ui::vtInteger, 0, 0, "-", "-", 0, "0"},
      {"float rounds on leaving", ui::vtFloat, 0, 0, "1.234", "1.234", 1.23, "1.23"},
      {"a second separator is refused", ui::vtFloat, 0, 0, "1.2.3", "1.23", 1.23, "1.23"},
      {"a second minus is refused", ui::vtInteger, 0, 0, "-1-2", "-12", -12, "-12"},
      {"letters and Enter are dropped", ui::vtInteger, 0, 0, "1a\r2", "12", 12, "12"},
  };
  for (const auto& c : cases) {
    auto* e = Make(c.type, c.min, c.max);
    Retype(*e, c.typed);
    // This has to be checked before the focus moves, because leaving rewrites the text.
    EXPECT_EQ(e->Text(), c.textWhileTyping) << c.what;
    headless::MoveFocusAway(*e);
    EXPECT_DOUBLE_EQ(e->Value(), c.value) << c.what;
    EXPECT_EQ(e->Text(), c.textAfterLeaving) << c.what;
  }
}

// In metres every number in the field is divided by 0.001: 307 digits pasted in are a finite
// number as text but not in millimetres. The value stays what it was, also after leaving; typed
// digit by digit it stops at the last number that still fits.
TEST_F(NumericEditTest, ANumberTooLargeForItsUnitKeepsTheValueItHad) {
  auto* e = Make(ui::vtFloat, 0, 0);
  e->SetEnableConvert(true);
  e->SetConvertTo(ui::ctM);
  e->SetValue(2000);
  e->SetFocus();
  // Hands over the whole text in one step, as a paste does. Nearly 1e307 divided by 0.001 would be
  // about 1e310, beyond the largest double of about 1.8e308.
  e->UserTextChanged(std::string(307, '9'));
  EXPECT_DOUBLE_EQ(e->Value(), 2000);
  headless::MoveFocusAway(*e);
  EXPECT_DOUBLE_EQ(e->Value(), 2000);
  EXPECT_EQ(e->Text(), "2.00");
  // Digit by digit, 305 nines still fit, at about 1e308 millimetres; the next digit would give
  // 1e309, so the value stops there.
  Retype(*e, std::string(307, '9'));
  EXPECT_TRUE(std::isfinite(e->Value()));
  EXPECT_GT(e->Value(), 1e307);
}

TEST_F(NumericEditTest, LeavingAFloatFieldStoresTheShownRoundingAndNotifiesOnceMore) {
  auto* e = Make(ui::vtFloat, 0, 0);
  Retype(*e, "1.234");
  EXPECT_DOUBLE_EQ(e->Value(), 1.234);
  // Only the changes caused by leaving count here, as each typed key has raised its own.
  int before = changes;
  headless::MoveFocusAway(*e);
  EXPECT_DOUBLE_EQ(e->Value(), 1.23);
  EXPECT_EQ(e->Text(), "1.23");
  EXPECT_EQ(changes, before + 2);  // the re-rendered text, then the rounded value
}

TEST_F(NumericEditTest, TheWholeTextSelectedTakesANewSeparator) {
  auto* e = Make(ui::vtFloat, 0, 0);
  Retype(*e, "1.5");
  // All three characters are selected, so the old separator is about to be replaced and the new
  // one is not a second one.
  e->SetSelection(0, 3);
  headless::Type(*e, ".");
  EXPECT_EQ(e->Text(), ".");
  // "." alone passes the text check but is no number: the failure is logged, the value stays.
  EXPECT_DOUBLE_EQ(e->Value(), 1.5);
  EXPECT_NE(ReadFile("log.txt").find("Crash TRaloNumericEdit.Change  in  TRaloNumericEdit\r\n"), std::string::npos);
}

// A unit set while conversion is off is ignored, not remembered: it has to be set again after
// SetEnableConvert(true).
TEST_F(NumericEditTest, DisplayUnitsNeedEnableConvert) {
  auto* e = Make(ui::vtFloat, 0, 0);
  e->SetValue(25.4);
  e->SetConvertTo(ui::ctInch);
  EXPECT_EQ(e->ConvertTo(), ui::ctMM);
  EXPECT_EQ(e->Text(), "25.40");
  e->SetEnableConvert(true);
  e->SetConvertTo(ui::ctInch);
  EXPECT_EQ(e->Text(), "1.00");
  EXPECT_DOUBLE_EQ(e->Koef(), 1 / 25.4);
  e->SetConvertTo(ui::ctYard);  // keeps the factor it had
  EXPECT_DOUBLE_EQ(e->Koef(), 1 / 25.4);

  // Limits stay in millimetres whatever unit is shown. Typing 5 metres means 5000, which is over
  // 1000, so the text is cut to 1.00 at once.
  auto* m = Make(ui::vtFloat, 0, 1000);
  m->SetEnableConvert(true);
  m->SetConvertTo(ui::ctM);
  Retype(*m, "5");
  EXPECT_EQ(m->Text(), "1.00");  // the limit, shown in metres
  EXPECT_DOUBLE_EQ(m->Value(), 1000);
}

TEST_F(NumericEditTest, TheFactorIsClampedToItsLimits) {
  auto* e = Make(ui::vtFloat, 0, 0);
  e->SetValue(2);
  // The factor is cut to 1000, so the value 2 shows as 2000.00. It changes only what is shown;
  // after the lower clamp the value is still 2.
  e->SetKoef(5000);
  EXPECT_EQ(e->Koef(), 1000.0);
  EXPECT_EQ(e->Text(), "2000.00");
  e->SetKoef(0);
  EXPECT_EQ(e->Koef(), 0.001);
  EXPECT_EQ(e->Value(), 2);
}

TEST_F(NumericEditTest, IntegersRoundHalfToEven) {
  auto* e = Make(ui::vtInteger, 0, 0);
  // Both 2.5 and -2.5 go to the even neighbour. -0.4 shows as "0", without a minus sign.
  const std::pair<double, const char*> cases[] = {{2.5, "2"}, {3.5, "4"}, {-2.5, "-2"}, {-0.4, "0"}, {7.49, "7"}};
  for (auto [v, text] : cases) {
    e->SetValue(v);
    EXPECT_EQ(e->Text(), text) << v;
  }
}

TEST_F(NumericEditTest, ReadOnlyDropsTypingButLetsTheCopyShortcutThrough) {
  auto* e = Make(ui::vtInteger, 0, 0);
  e->SetValue(42);
  e->SetReadOnly(true);
  std::vector<char16_t> seen;
  // The handler sees each key after the field has filtered it: a dropped key arrives as 0, while
  // the copy code 3 arrives unchanged.
  e->OnKeyPress = [&](vcl::Component&, char16_t& k) { seen.push_back(k); };
  for (char16_t k : {u'7', u'\b', char16_t(3)}) headless::PressKey(*e, k);
  EXPECT_EQ(e->Text(), "42");
  EXPECT_EQ(seen, (std::vector<char16_t>{0, 0, 3}));
}

TEST_F(NumericEditTest, TheLocaleSeparatorIsTheOnlyOneTakenAndShown) {
  // Set before the field is used. With a comma as separator the point is dropped like a letter,
  // which turns "2.5" into "25".
  platform->Separator = ',';
  auto* e = Make(ui::vtFloat, 0, 0);
  Retype(*e, "2.5");
  EXPECT_EQ(e->Text(), "25");
  Retype(*e, "2,5");
  EXPECT_DOUBLE_EQ(e->Value(), 2.5);
  headless::MoveFocusAway(*e);
  EXPECT_EQ(e->Text(), "2,50");
}

TEST_F(NumericEditTest, IsNumTextChecksTheCurrentText) {
  auto* e = Make(ui::vtFloat, 0, 0);
  const std::pair<const char*, bool> cases[] = {{"12", true},  {"-1.5", true}, {"", false},   {"-", false},
                                                {"1-2", false}, {"1.2.3", false}, {"--1", false}, {"1e5", false}};
  for (auto [text, ok] : cases) {
    // StopCheck is held on around SetCaption so that malformed texts such as "1.2.3" can be put
    // into the field as they are for IsNumText to judge.
    e->StopCheck = true;
    e->SetCaption(text);
    e->StopCheck = false;
    EXPECT_EQ(e->IsNumText(e->Text()), ok) << text;
  }
}

TEST_F(NumericEditTest, RandomTypingKeepsTheValueInsideItsLimits) {
  // The fixed seed makes a failing round come up again in the next run; its number is in the
  // failure message.
  std::mt19937 rng(20261222);
  const char16_t keys[] = {u'0', u'1', u'5', u'9', u'-', u'.', u',', u'a', u'\b', u'\r', u' ', char16_t(3)};
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 100000; ++round) {
    auto* e = Make(pick(2) ? ui::vtFloat : ui::vtInteger, 0, 0, static_cast<uint8_t>(pick(5)));
    // The upper limit is at least 1 above the lower one, so the range is never empty and never the
    // 0 and 0 that means no limits. Division by 7 and by 3 gives limits that the shown decimals
    // often cannot express, so rounding on leaving could step outside them.
    double a = (pick(2001) - 1000) / (pick(2) ? 1.0 : 7.0), b = a + 1 + pick(5000) / 3.0;
    e->SetMinValue(a);
    e->SetMaxValue(b);
    e->SetEnableConvert(true);
    e->SetConvertTo(static_cast<ui::TRaloConvertType>(pick(8)));
    e->SetValue(a + (b - a) * pick(100) / 100.0);
    // Set after the start value; in such a round the keys must leave the value alone.
    if (pick(10) == 0) e->SetReadOnly(true);
    int length = 1 + pick(10);
    for (int k = 0; k < length; ++k) {
      // Replacing the whole text now and then reaches cases that typing at one position would not,
      // such as a new sign or separator.
      if (pick(6) == 0) e->SetSelection(0, static_cast<int>(e->Text().size()));
      headless::PressKey(*e, keys[pick(static_cast<int>(std::size(keys)))]);
    }
    headless::MoveFocusAway(*e);
    ASSERT_GE(e->Value(), a) << "round " << round;
    ASSERT_LE(e->Value(), b) << "round " << round;
    // After leaving, the text must be exactly the stored value in the shown unit, so what the user
    // sees and what is kept cannot drift apart.
    ASSERT_EQ(e->Text(), e->Render(e->Value() * e->Koef())) << "round " << round;
    // The form would otherwise keep all 100000 edits until TearDown.
    delete e;
  }
}

class InputNumberDialogTest : public HeadlessTest {};

TEST_F(InputNumberDialogTest, OkGivesTheValueInBaseUnitsAndEscapeCancels) {
  std::string shown;
  platform->Script("TDialogFm", [&](vcl::Form& f) {
    for (int i = 0; i < f.ComponentCount(); ++i)
      if (auto* e = dynamic_cast<TRaloNumericEdit*>(f.Components(i))) {
        // 25.4 millimetres are shown as 1.00 inch. The 2 typed below is in inches too, and the
        // dialog returns 2 * 25.4 = 50.8.
        shown = e->Text();
        e->SetFocus();
        e->SetSelection(0, static_cast<int>(e->Text().size()));
        headless::Type(*e, "2");
      }
    headless::PressKey(*f.ActiveControl(), 13);  // Enter on the focused field: nothing happens
    // The click comes last because it ends the dialog.
    for (int i = 0; i < f.ComponentCount(); ++i)
      if (auto* b = dynamic_cast<vcl::Button*>(f.Components(i))) headless::Click(*b);
  });
  double v = ui::InputNumberDialog("Bound box", "Gap:", 25.4, ui::ctInch, 2, 0, 0);
  EXPECT_FALSE(ui::InputCancelled);
  EXPECT_EQ(shown, "1.00");
  EXPECT_DOUBLE_EQ(v, 50.8);

  platform->Script("TDialogFm", [](vcl::Form& f) { headless::PressKey(*f.ActiveControl(), 27); });
  // A cancelled dialog returns 0.0, which is also a number a user can enter, so a caller has to
  // look at InputCancelled to tell the two apart.
  EXPECT_EQ(ui::InputNumberDialog("Bound box", "Gap:", 5, ui::ctMM, 2, 0, 0), 0.0);
  EXPECT_TRUE(ui::InputCancelled);
  platform->Script("TDialogFm", [](vcl::Form& f) { headless::ClickCloseBox(f); });
  ui::InputNumberDialog("Bound box", "Gap:", 5, ui::ctMM, 2, 0, 0);
  EXPECT_TRUE(ui::InputCancelled);
}

TEST_F(InputNumberDialogTest, LayoutFollowsTheEditAndTheButtonHasTheFocus) {
  // Copied out inside the script, since the dialog is closed by the time the call returns.
  int clientHeight = 0, buttonTop = 0;
  bool buttonFocused = false;
  std::string caption;
  platform->Script("TDialogFm", [&](vcl::Form& f) {
    caption = f.Caption();
    clientHeight = f.ClientHeight();
    for (int i = 0; i < f.ComponentCount(); ++i)
      if (auto* b = dynamic_cast<vcl::Button*>(f.Components(i))) {
        buttonTop = b->Top();
        buttonFocused = b->Focused();
      }
    f.Close();
  });
  ui::InputNumberDialog("Caption", "Prompt", 1, ui::ctMM, 2, 0, 0);
  EXPECT_EQ(caption, "Caption");
  // The 20 is the default height of the edit: below its top at 30 and a gap of 10, the button
  // starts at 60. The client area then ends at 60 + 25 + 10 = 95.
  EXPECT_EQ(buttonTop, 30 + 20 + 10);
  EXPECT_EQ(clientHeight, buttonTop + 25 + 10);
  EXPECT_TRUE(buttonFocused);
}

}  // namespace
