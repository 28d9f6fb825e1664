/*
 * Converts results from millimetres to display units, switches numeric edits to a unit, and moves
 * control values to and from an INI file. SetEditUnits and PersistControl walk the same
 * containers, chosen by IsWalkedContainer, and recognise controls by class name. Numeric edits are
 * saved by their value in base units, so a stored setting does not depend on the unit shown.
 * PersistControls prepares the folder and opens the file before its walk starts.
 */
#include "ui/Units.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/OsServices.h"
#include "ui/CrashLog.h"
#include "ui/IniValues.h"
#include "ui/RaloNumericEdit.h"
#include "ui/Text.h"
#include "ui/vcl/Form.h"

namespace ui {

namespace {

// Controls whose children the walks enter: a window of the program and four container classes.
bool IsWalkedContainer(const vcl::Control& c) {
  const std::string& cls = c.ClassName();
  // A form counts only if its class derives directly from TForm. Controls inside a container not
  // accepted here are neither switched nor saved, so a new container class has to be added to this
  // test.
  if (dynamic_cast<const vcl::Form*>(&c) && c.ParentClassName() == "TForm") return true;
  return cls == "TPanel" || cls == "TGroupBox" || cls == "TPageControl" || cls == "TTabSheet";
}

}  // namespace

double CutToDecimals(double value, int decimals) {
  if (decimals < 0 || value == 0 || !std::isfinite(value)) return value;
  // The value as its 15 significant digits show it: "-d.dddddddddddddde±x". Binary noise below
  // the 15th digit (28.999999999999996) is gone before the cut looks at the digits.
  char buf[40];
  // Precision 14 counts the digits after the point, which makes 15 with the one before it.
  const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  if (written.ec != std::errc()) return value;
  const std::string_view text(buf, static_cast<size_t>(written.ptr - buf));
  const size_t e = text.find('e');
  if (e == std::string_view::npos) return value;
  std::string digits;
  for (char c : text.substr(0, e))
    if (c >= '0' && c <= '9') digits += c;
  int exponent = 0;
  const char* expBegin = text.data() + e + 1;
  // std::from_chars accepts a leading minus but no plus.
  if (*expBegin == '+') ++expBegin;
  std::from_chars(expBegin, text.data() + text.size(), exponent);
  // digits[i] stands for 10^(exponent - i); the cut keeps those down to 10^-decimals.
  const long long keep = static_cast<long long>(exponent) + 1 + decimals;
  // Every digit lies below the last kept place: 0.004 with 2 decimals has exponent -3, so keep is
  // 0.
  if (keep <= 0) return 0;
  if (keep < static_cast<long long>(digits.size())) digits.resize(static_cast<size_t>(keep));
  // Parsing decimal text gives the double nearest to the cut number; scaling by powers of ten
  // could bring back binary noise.
  const std::string cut = std::string(value < 0 ? "-" : "") + digits + "e" +
                          std::to_string(exponent + 1 - static_cast<int>(digits.size()));
  double result = value;
  std::from_chars(cut.data(), cut.data() + cut.size(), result);
  return result;
}

double LengthToUnits(double value, int unit, int decimals) {
  double x = value;
  // 1239 in metres with 2 decimals becomes 1.239 and is cut to 1.23; UnitsToLength turns that into
  // 1230, so a round trip can lose digits.
  if (unit == kMetre) x = value / 1000;
  if (unit == kInch) x = value / 25.4;
  return CutToDecimals(x, decimals);
}

double UnitsToLength(double value, int unit) {
  if (unit == kMetre) return value * 1000;
  if (unit == kInch) return value * 25.4;
  return value;
}

double AreaToUnits(double value, int unit, int decimals) {
  double x = value;
  if (unit == kMetre) x = value / 1000000;
  else if (unit == kInch) x = value / 645.16;
  else if (unit == kSquareDecimetre) x = value / 10000;
  return CutToDecimals(x, decimals);
}

void SetEditUnits(vcl::Control& control, int unit, int decimals) {
  if (unit == kSquareDecimetre) return;  // an area unit: it would read as yards in an edit
  if (IsWalkedContainer(control))
    for (int i = 0; i < control.ChildCount(); ++i) SetEditUnits(*control.Child(i), unit, decimals);
  if (control.ClassName() != "TRaloNumericEdit") return;
  auto* edit = dynamic_cast<TRaloNumericEdit*>(&control);
  if (!edit || !edit->EnableConvert()) return;
  uint8_t d = static_cast<uint8_t>(decimals);
  // Code 4 is ctMM2, whose factor is 1 as for millimetres.
  if (unit == kMillimetre || unit == 4)
    edit->SetDecimal(d);
  else if (unit == kMetre)
    edit->SetDecimal(static_cast<uint8_t>(d + 3));
  else
    edit->SetDecimal(static_cast<uint8_t>(d + 2));
  // Comes after SetDecimal because it renders the text again with the new decimals. The cast
  // relies on codes 0, 1 and 2 meaning the same unit in both enums.
  edit->SetConvertTo(static_cast<TRaloConvertType>(static_cast<uint8_t>(unit)));
  edit->Repaint();
}

void CreateFolderPath(const std::string& path) {
  auto& p = platform::Os();
  size_t start = (!path.empty() && path[0] == '\\') ? 1 : 0;
  std::string current = path.substr(0, start);
  while (start < path.size()) {
    size_t sep = path.find('\\', start);
    std::string part = path.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
    if (part.empty()) break;  // a trailing "\" adds nothing
    current += part;
    // Parents come before children: "C:\a\b" is tried as "C:", "C:\a" and "C:\a\b".
    if (!p.DirectoryExists(current)) p.CreateDirectory(current);
    if (sep == std::string::npos) break;
    current += '\\';
    start = sep + 1;
  }
}

void PersistControls(vcl::Control& window, const std::string& iniPath, const std::string& section,
                     bool withCombos, int direction) {
  auto& p = platform::Os();
  size_t cut = iniPath.find_last_of("\\:");
  // A bare file name has no folder part, so nothing is created for it.
  std::string folder = cut == std::string::npos ? std::string() : iniPath.substr(0, cut + 1);
  if (!folder.empty() && !p.DirectoryExists(folder)) CreateFolderPath(folder);
  auto ini = p.OpenIni(iniPath);
  // Any direction other than 0 saves.
  PersistControl(window, *ini, section, direction == 0, withCombos);
}

namespace {
// A value that cannot be stored is logged; the walk goes on with the next control.
void Store(platform::IniFile& ini, const std::string& section, const std::string& key, const std::string& value) {
  if (!ini.WriteString(section, key, value)) LogCrash("A setting could not be written: [" + section + "] " + key);
}
}  // namespace

void PersistControl(vcl::Control& control, platform::IniFile& ini, const std::string& section, bool restore,
                    bool withCombos) {
  if (IsWalkedContainer(control))
    for (int i = 0; i < control.ChildCount(); ++i) PersistControl(*control.Child(i), ini, section, restore, withCombos);
  const std::string& cls = control.ClassName();
  // The control's name is the key, and nested controls share one section, so names must be unique
  // within a window or one value overwrites another.
  const std::string& key = control.Name;
  if (cls == "TEdit") {
    if (restore)
      control.SetText(ini.ReadString(section, key, control.Text()));
    else
      Store(ini, section, key, control.Text());
  } else if (cls == "TRaloNumericEdit") {
    auto* edit = dynamic_cast<TRaloNumericEdit*>(&control);
    if (!edit) return;
    if (restore) {
      // SetValue clamps a stored number to the edit's present limits and shows it in its present
      // unit.
      edit->SetValue(ReadIniFloat(ini, section, key, edit->Value()));
    } else {
      Store(ini, section, key, FormatGeneral(edit->Value()));
    }
  } else if (cls == "TCheckBox" || cls == "TRadioButton") {
    auto* box = dynamic_cast<vcl::CheckBox*>(&control);
    if (!box) return;
    if (restore) {
      box->SetChecked(ReadIniBool(ini, section, key, box->Checked()));
    } else {
      Store(ini, section, key, box->Checked() ? "1" : "0");
    }
  } else if (cls == "TComboBox" || cls == "TComboBoxEx" || cls == "TColorBox") {
    auto* combo = dynamic_cast<vcl::ComboBox*>(&control);
    // A combo box with this lowest Tag value is left out of both saving and restoring.
    if (!combo || !withCombos || control.Tag <= -2147483647) return;
    if (restore) {
      // The list may have become shorter since the index was saved; a refused index falls back to
      // the first entry, or to -1 in an empty list.
      if (!combo->SetItemIndex(ReadIniInt(ini, section, key, combo->ItemIndex())))
        combo->SetItemIndex(combo->Items().empty() ? -1 : 0);
    } else {
      Store(ini, section, key, std::to_string(combo->ItemIndex()));
    }
  }
}

}  // namespace ui
