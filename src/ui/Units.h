// Unit conversion of results, switching a window's numeric edits to a display unit, and the
// saved settings of a window's controls in its INI file.
#pragma once

#include <string>

namespace platform {
class IniFile;
}
namespace vcl {
class Control;
}

namespace ui {

// Cuts toward zero to `decimals` digits after the point, as the value is written with 15
// significant digits: 1.239 cuts to 1.23 with 2 decimals, 28.999999999999996 to 29 and
// 10.199999999999999 to 10.2. Negative decimals leave the value as it is.
double CutToDecimals(double value, int decimals);

// Unit codes as the settings files and the unit lists store them. Square decimetres are an area
// unit alone: a length given code 3 is left as it is, and no edit is switched to it.
enum UnitCode : int { kMillimetre = 0, kMetre = 1, kInch = 2, kSquareDecimetre = 3 };

double LengthToUnits(double value, int unit, int decimals);
double UnitsToLength(double value, int unit);
double AreaToUnits(double value, int unit, int decimals);

// Switches every numeric edit with EnableConvert inside the control to the unit: metres get
// three and inches two more decimals than millimetres. Square decimetres change nothing.
void SetEditUnits(vcl::Control& control, int unit, int decimals);

// Restores (direction 0) or saves (direction 1) the values of the window's controls.
void PersistControls(vcl::Control& window, const std::string& iniPath, const std::string& section,
                     bool withCombos, int direction);
void PersistControl(vcl::Control& control, platform::IniFile& ini, const std::string& section, bool restore,
                    bool withCombos);
// Makes sure that every folder of the path exists; failures are not reported.
void CreateFolderPath(const std::string& path);

}  // namespace ui
