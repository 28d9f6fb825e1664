#include "QuotePricing.h"

#include "platform/Platform.h"
#include "tools/measure/CostForm.h"
#include "tools/measure/CostProcedures.h"
#include "ui/IniValues.h"
#include "ui/Text.h"
#include "ui/Units.h"

namespace cli {

namespace {

std::vector<std::string> Sections(const char* path) { return platform::Current().OpenIni(path)->ReadSections(); }

// One combo box and price field of the row price editor: the entry it shows and the price in
// the field, in the settings' unit.
struct EditorChoice {
  int index = -1;
  double shown = 0;
};

EditorChoice Open(const std::vector<std::string>& entries, int rowIndex, double stored, int units) {
  EditorChoice c;
  // The editor selects the row's entry when the list has it, and shows the row's price.
  if (rowIndex - 1 >= 0 && rowIndex - 1 < static_cast<int>(entries.size())) c.index = rowIndex - 1;
  c.shown = ui::UnitsToLength(stored, units);
  return c;
}

// Picking an entry shows its price from the file, 100 when the entry has none.
EditorChoice Picked(const std::vector<std::string>& entries, int index, const char* path, int units) {
  if (index < 0) return {};
  auto ini = platform::Current().OpenIni(path);
  return {index, ui::UnitsToLength(ui::ReadIniFloat(*ini, entries[static_cast<size_t>(index)], "Cost", 100), units)};
}

}  // namespace

std::string UnreadablePrice(const char* path) {
  auto ini = platform::Current().OpenIni(path);
  for (const std::string& section : ini->ReadSections()) {
    const std::string text = ui::Trim(ini->ReadString(section, "Cost", ""));
    if (!text.empty() && !ui::ParseFloat(text))
      return "the price '" + text + "' of " + section + " cannot be read with the decimal separator '" +
             std::string(1, ui::DecimalSeparator()) + "'";
  }
  return {};
}

std::vector<std::string> MaterialEntries() { return Sections(tools::CostSheetPath); }
std::vector<std::string> ServiceEntries() { return Sections(tools::CostCutPath); }

int EntryIndex(const std::vector<std::string>& entries, const std::string& name) {
  const std::string key = ui::UpperCase(name);
  for (size_t i = 0; i < entries.size(); ++i)
    if (ui::UpperCase(entries[i]) == key) return static_cast<int>(i);
  return -1;
}

void ChoosePrices(tools::TeCostFm& w, const PriceChoice& choice) {
  if (!choice.Chooses()) return;
  const std::vector<std::string> materials = MaterialEntries(), services = ServiceEntries();
  const int material = choice.material.empty() ? -1 : EntryIndex(materials, choice.material);
  const int service = choice.service.empty() ? -1 : EntryIndex(services, choice.service);
  const int units = w.P.Units;
  const double factor = ui::UnitsToLength(1, units);
  const EditorChoice pickedMaterial = Picked(materials, material, tools::CostSheetPath, units);
  const EditorChoice pickedService = Picked(services, service, tools::CostCutPath, units);
  for (int k = 1; k <= w.FD.Count; ++k) {
    tools::TFormSingleData& r = w.FD.Item[static_cast<size_t>(k)];
    EditorChoice m = Open(materials, r.MediaPriceComboItemIndex, r.MediaPriceComboValue, units);
    EditorChoice s = Open(services, r.CutPriceComboItemIndex, r.CutPriceComboValue, units);
    if (material >= 0) m = pickedMaterial;
    if (service >= 0) s = pickedService;
    // OK: the entries and the prices in the fields, back in stored form.
    r.MediaPriceComboItemIndex = m.index + 1;
    r.CutPriceComboItemIndex = s.index + 1;
    r.MediaPriceComboValue = m.shown / factor;
    r.CutPriceComboValue = s.shown / factor;
    tools::RepriceRow(r, w.P);
  }
  tools::FillCostList(w);
}

}  // namespace cli
