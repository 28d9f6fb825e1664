/*
 * Keeps a number in base units and shows it multiplied by FKoef. Typed characters pass the filter
 * in KeyPress, and Change parses the text back into FValue; the setters and DoExit work the other
 * way and render FValue as text. Text the control writes itself is marked by a flag so that Change
 * does not parse it: StopCheck still lets the base notification run, while FromEdit suppresses it
 * too.
 */
#include "ui/RaloNumericEdit.h"

#include <cmath>
#include <stdexcept>

#include "ui/CrashLog.h"
#include "ui/Text.h"
#include "ui/vcl/Form.h"

namespace ui {

namespace {

// Runs one step of the control; a failure is logged with the step's text and swallowed.
template <typename F>
void Guarded(const char* message, const std::string& className, F&& step) noexcept {
  // A step that throws keeps what it has done so far, and a result declared outside it keeps its
  // last value. CheckValue and CheckKValue therefore start from their input, and IsNumText from
  // false.
  try {
    step();
  } catch (const std::exception&) {
    LogCrash(message + className);
  } catch (...) {
    LogCrash(message + className);
  }
}

double ParseOrThrow(const std::string& text) {
  auto v = ParseFloat(text);
  if (!v) throw std::invalid_argument("'" + text + "' is not a valid floating point value");
  return *v;
}

int ParseIntOrThrow(const std::string& text) {
  auto v = ParseInt(text);
  if (!v) throw std::invalid_argument("'" + text + "' is not a valid integer value");
  return *v;
}

}  // namespace

TRaloNumericEdit::TRaloNumericEdit(vcl::Component* owner) : vcl::Edit(owner, "TRaloNumericEdit") {
  Guarded("Crash TRaloNumericEdit.Create in ", owner ? owner->ClassName() : std::string(), [&] {
    WriteText("0", StopCheck);
    SetBounds(Left(), Top(), 120, 20);
  });
}

void TRaloNumericEdit::WriteText(const std::string& text, bool& flag) {
  // The flag covers only the SetCaption call and is cleared on failure too; left set, it would
  // stop Change from reading what the user types.
  flag = true;
  try {
    SetCaption(text);
  } catch (...) {
    flag = false;
    throw;
  }
  flag = false;
}

std::string TRaloNumericEdit::Render(double v) const {
  if (FValueType == vtFloat) return FormatFixed(v, FDecimal);
  double r = std::nearbyint(v);  // halves go to the even neighbour
  char buf[64];
  // The test for zero drops the sign of a negative zero: -0.3 rounds to -0.0, which would print as
  // "-0".
  std::snprintf(buf, sizeof buf, "%.0f", r == 0 ? 0.0 : r);
  return buf;
}

double TRaloNumericEdit::CheckValue(double x) {
  double result = x;
  Guarded("Crash TRaloNumericEdit.CheckValue  in  ", ClassName(), [&] {
    // Equal limits mean no limits, which is the state of a new control (0 and 0).
    if (FMaxValue != FMinValue) {
      if (x < FMinValue) result = FMinValue;
      else if (x > FMaxValue) result = FMaxValue;
    }
  });
  return result;
}

double TRaloNumericEdit::CheckKValue(double k) {
  double result = k;
  Guarded("Crash TRaloNumericEdit.CheckKValue in  ", ClassName(), [&] {
    if (FMaxKoef != FMinKoef) {
      if (k < FMinKoef) result = FMinKoef;
      else if (k > FMaxKoef) result = FMaxKoef;
    }
  });
  return result;
}

void TRaloNumericEdit::SetDecimal(uint8_t d) {
  Guarded("Crash TRaloNumericEdit.SetDecmail in  ", ClassName(), [&] {
    if (d != FDecimal) FDecimal = d;
  });
}

void TRaloNumericEdit::SetValueType(TRaloValueType t) {
  Guarded("Crash TRaloNumericEdit.SetValueType in  ", ClassName(), [&] {
    if (t != FValueType) FValueType = t;
  });
}

void TRaloNumericEdit::SetMinValue(double v) {
  Guarded("Crash TRaloNumericEdit.SetMinValue  in  ", ClassName(), [&] { FMinValue = v; });
}

void TRaloNumericEdit::SetMaxValue(double v) {
  Guarded("Crash TRaloNumericEdit.SetMaxValue  in  ", ClassName(), [&] { FMaxValue = v; });
}

void TRaloNumericEdit::SetMinKoef(double k) {
  Guarded("Crash TRaloNumericEdit.SetMinKoef  in  ", ClassName(), [&] { FMinKoef = k; });
}

void TRaloNumericEdit::SetMaxKoef(double k) {
  Guarded("Crash TRaloNumericEdit.SetMaxKoef  in  ", ClassName(), [&] { FMaxKoef = k; });
}

void TRaloNumericEdit::SetValue(double v) {
  Guarded("Crash TRaloNumericEdit.SetValue  in  ", ClassName(), [&] {
    FValue = CheckValue(v);
    // Only the text is rounded: 1.2345 with 2 decimals shows "1.23", while FValue keeps 1.2345
    // until the field loses the focus.
    WriteText(Render(CheckValue(v) * FKoef), StopCheck);
  });
}

void TRaloNumericEdit::SetKoef(double k) {
  Guarded("Crash TRaloNumericEdit.SetKoef  in  ", ClassName(), [&] {
    FKoef = CheckKValue(k);
    // The stored value does not move when the factor does: 50.8 with the inch factor and 2
    // decimals reads "2.00".
    WriteText(Render(CheckValue(FValue) * FKoef), StopCheck);
  });
}

void TRaloNumericEdit::SetConvertTo(TRaloConvertType c) {
  Guarded("Crash TRaloNumericEdit.SetConvertType in  ", ClassName(), [&] {
    // Without EnableConvert both the unit and the factor stay as they are.
    if (!FEnableConvert) return;
    FConvertTo = c;
    switch (c) {
      case ctMM:
      case ctMM2: FKoef = 1.0; break;
      case ctM: FKoef = 0.001; break;
      case ctInch: FKoef = 1.0 / 25.4; break;
      default: break;  // the other units keep the factor they had
    }
    SetKoef(FKoef);
  });
}

bool TRaloNumericEdit::IsNumText(const std::string& aText) {
  bool result = false;
  Guarded("Crash TRaloNumericEdit.IsNumText  in  ", ClassName(), [&] {
    std::string allowed = "01234567890-";
    if (FValueType == vtFloat) allowed += DecimalSeparator();
    const std::string& text = Text();
    // An empty field or a lone "-" is a number still being typed; Change then leaves FValue alone.
    if (text.empty() || text == "-") return;
    for (char c : text)
      if (allowed.find(c) == std::string::npos) return;
    size_t minus = aText.find('-');
    // A minus may stand only once and in front: "1-2" and "--1" are refused.
    if (minus != std::string::npos && (minus != 0 || aText.find('-', minus + 1) != std::string::npos)) return;
    if (FValueType == vtFloat) {
      size_t sep = aText.find(DecimalSeparator());
      if (sep != std::string::npos && aText.find(DecimalSeparator(), sep + 1) != std::string::npos) return;
    }
    result = true;
  });
  return result;
}

void TRaloNumericEdit::Change() {
  if (FromEdit) return;
  if (!StopCheck) {
    Guarded("Crash TRaloNumericEdit.Change  in  ", ClassName(), [&] {
      if (!IsNumText(Text())) return;
      // Division undoes the display factor: "2.5" in metres becomes 2500. An integer field rounds
      // after the division, so "3" in inches becomes 76, not 76.2.
      double raw = FValueType == vtFloat ? ParseOrThrow(Text()) / FKoef
                                         : std::nearbyint(ParseIntOrThrow(Text()) / FKoef);
      // A number too large for the unit once it is converted back (hundreds of digits typed in
      // metres) keeps the value it had, as text that is no number does.
      if (!std::isfinite(raw)) return;
      double v = CheckValue(raw);
      if (v != FValue) FValue = v;
      // A number past a limit away from zero, or with a sign the limits forbid, is replaced
      // at once; one merely too small in magnitude waits, the user may still be typing.
      bool shrink = (v < 0 && raw < 0) ? (v > raw) : (raw > v);
      // With limits 10 to 100, typing 150 rewrites the text as 100, while 5 stays visible although
      // FValue is already 10. Typing -3 is replaced at once because the lower limit is positive.
      if (shrink || (FMinValue > 0 && raw < 0) || (FMaxValue < 0 && raw > 0))
        WriteText(Render(v * FKoef), FromEdit);
    });
  }
  // Runs after FValue is updated, so a handler reads the new value. It also runs when the text was
  // no number, as the returns above leave only the guarded step.
  vcl::Edit::Change();
}

bool TRaloNumericEdit::IsValidChar(char16_t key) {
  bool valid = false;
  Guarded("Crash TRaloNumericEdit.IsValidChar  in  ", ClassName(), [&] {
    const char sep = DecimalSeparator();
    // Compared as unsigned bytes, because a separator above 127 is negative where plain char is
    // signed.
    const bool isSep = FValueType == vtFloat && key <= 255 &&
                       static_cast<unsigned char>(key) == static_cast<unsigned char>(sep);
    // Control characters such as backspace (8) pass, but Enter (13) does not.
    valid = key == u'-' || (key >= u'0' && key <= u'9') || isSep || (key < 32 && key != 13);
    const std::string& text = Text();
    if (isSep && text.find(sep) != std::string::npos) {
      // A second separator is accepted only when the whole text is selected, since typing then
      // replaces the first one.
      valid = SelStart() == 0 && SelLength() == static_cast<int>(text.size());
    } else if (key == u'-' && text.find('-') != std::string::npos) {
      valid = false;
    }
    if (ReadOnly() && (key >= 32 || key == 8)) valid = false;
  });
  return valid;
}

void TRaloNumericEdit::KeyPress(char16_t& key) {
  Guarded("Crash TRaloNumericEdit.KeyPress  in  ", ClassName(), [&] {
    // A zero key discards the character; the base handler is still called and sees the zero.
    if (!IsValidChar(key)) key = 0;
    vcl::Edit::KeyPress(key);
  });
}

void TRaloNumericEdit::DoExit() {
  vcl::Edit::DoExit();
  Guarded("Crash TRaloNumericEdit.WMKILLFOCUS in  ", ClassName(), [&] {
    // Brings back the stored value where the text was left unfinished or outside the limits.
    WriteText(Render(FValue * FKoef), StopCheck);
    // An integer field keeps its value even if the text is coarser: 76 shown in inches reads "3"
    // and stays 76.
    if (FValueType != vtFloat) return;
    double shown = ParseOrThrow(Text());
    // A float field takes over what it shows: 1.2345 displayed as "1.23" becomes 1.23. OnChange is
    // called here because the value changes after the text was written.
    if (shown != FValue * FKoef && std::isfinite(shown / FKoef)) {
      // Rounding to the shown digits may step past a limit; the value stays inside them.
      FValue = CheckValue(shown / FKoef);
      if (OnChange) OnChange(*this);
    }
  });
}

}  // namespace ui
