/*
 * Turns the selected shapes into priced rows without touching the cost window itself.
 * CollectCostItems measures the shapes, RowOrder decides their sequence, and PriceRows combines
 * both with the price lists, using RepriceRow for the amounts. Settings and price lists must be
 * read first, since they decide whether lengths or areas are charged. Values that are not finite
 * are replaced by 0 on the way, so one bad shape cannot spoil the totals.
 */
#include "tools/measure/CostProcedures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "illustrator/CollectorForm.h"
#include "platform/OsServices.h"
#include "tools/measure/CostProgressForm.h"
#include "ui/CrashLog.h"
#include "ui/IniValues.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"
#include "ui/Text.h"
#include "ui/Units.h"
#include "ui/vcl/EventLoop.h"

namespace tools {

const char* const CostFolder = "c:\\Ralo\\ini\\AI\\Cost\\";
const char* const CostConfigPath = "c:\\Ralo\\ini\\AI\\Cost\\Config.ini";
const char* const CostSheetPath = "c:\\Ralo\\ini\\AI\\Cost\\Sheet.ini";
const char* const CostCutPath = "c:\\Ralo\\ini\\AI\\Cost\\Cut.ini";
bool CostCancelled = false;

namespace {

void ReadPriceList(const std::string& path, TPriceData& list) {
  auto ini = platform::Os().OpenIni(path);
  std::vector<std::string> sections = ini->ReadSections();
  // Slot 0 is a filler that keeps entry numbers 1-based.
  list.Item.assign(1, {});
  for (const std::string& name : sections) list.Item.push_back({name, ui::ReadIniFloat(*ini, name, "Cost", 0)});
  list.Count = static_cast<int>(sections.size());
  // An empty list still gets an entry 1, because PriceRows assigns that entry to each new row.
  if (list.Count == 0) {
    list.Count = 1;
    list.Item.push_back({"New", 1});
  }
}

}  // namespace

double FiniteQuantity(double value, const char* what) {
  // Rejects NaN as well as both infinities; the text in what is used only for the log.
  if (std::isfinite(value)) return value;
  ui::LogCrash(std::string("Cost: the ") + what + " is not a finite number; counted as 0");
  return 0;
}

TCostTotals CostTotals(const TFormData& fd) {
  auto total = [&fd](double TFormSingleData::*field, const char* what) {
    double sum = 0;
    for (int k = 1; k <= fd.Count; ++k) sum += fd.Item[static_cast<size_t>(k)].*field;
    return FiniteQuantity(sum, what);
  };
  return {total(&TFormSingleData::MediaLength, "sheet total"), total(&TFormSingleData::MediaPriceValue, "sheet amount total"),
          total(&TFormSingleData::CutLength, "service total"), total(&TFormSingleData::CutPriceValue, "service amount total"),
          total(&TFormSingleData::CommonPrice, "common total")};
}

std::string TPriceData::NameAt(int index) const {
  // Index 0 stands for no choice and gives an empty name. Item.size() is checked too, in case
  // Count and the vector disagree.
  if (index < 1 || index > Count || index >= static_cast<int>(Item.size())) return {};
  return Item[static_cast<size_t>(index)].Name;
}

void ReadCostParameters(TParameters& p) {
  auto ini = platform::Os().OpenIni(CostConfigPath);
  const char* s = "eCOST";
  p.MediaWidth = ui::ReadIniFloat(*ini, s, "ecMW", 0);
  p.MediaMinimal = ui::ReadIniFloat(*ini, s, "ecOP", 0);
  p.MediaRaport = ui::ReadIniFloat(*ini, s, "ecRap", 0);
  p.SortByColor = ui::ReadIniBool(*ini, s, "ecSort", false);
  p.UseLength = ui::ReadIniBool(*ini, s, "ecLA", false);
  // The file stores the opposite flag, so a missing key means the sheet is charged by length.
  p.SheetAsLength = !ui::ReadIniBool(*ini, s, "ecSA", false);
  for (int i = 0; i < 10; ++i) p.ShowColumn[i] = ui::ReadIniBool(*ini, s, "ecOutput" + std::to_string(i), true);
  // The file counts units from 0 and the program from 1; any value other than 0 selects inches.
  p.Units = ui::ReadIniInt(*ini, s, "ecUnits", 0) == 0 ? 1 : 2;
}

void ReadPriceLists(TPriceData& sheet, TPriceData& service) {
  ReadPriceList(CostSheetPath, sheet);
  ReadPriceList(CostCutPath, service);
}

void ForceFolderPath(const std::string& path) { ui::CreateFolderPath(path); }

// Returns 0 for equal names, 1 when a comes first and 2 when b does, unlike the usual negative and
// positive results. "ab" against "abc" gives 1.
int CompareNames(const std::string& a, const std::string& b) {
  if (a == b) return 0;
  const std::u16string x = ui::ToUtf16(a), y = ui::ToUtf16(b);
  const size_t n = std::min(x.size(), y.size());
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? 1 : 2;
  return x.size() < y.size() ? 1 : 2;
}

std::string RowName(const std::string& shapeName, TColor color) {
  if (!shapeName.empty()) return shapeName;
  char buf[16];
  // The lowest byte of a TColor is red, so 0x0000FF is written as "#FF0000".
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  return buf;
}

bool CollectCostItems(TCostData& d, TParameters& p) {
  using illustrator::ShapeData;
  // A cancel from an earlier run would otherwise stop the loop before its first row.
  CostCancelled = false;
  illustrator::SetCollectOptions(true, true);
  illustrator::RunCollector(1);
  illustrator::FlattenShapes(5, 0.001);
  if (ShapeData.Shape.empty()) {
    // An empty selection was already reported by the collection.
    if (!illustrator::EmptySelectionShown) ui::ShowMessageBox(ui::Errors[ui::lang::kSelectObjects]);
    return false;
  }
  p.CDRFileName = ShapeData.FileName;
  auto progress = std::make_unique<TCostProgressFm>(nullptr);
  progress->Show();
  // Lets the progress window paint before the loop starts.
  vcl::EventLoop::Instance().ProcessMessages();
  bool result = true;
  try {
    d.Count = static_cast<int>(ShapeData.Shape.size());
    d.Item.assign(static_cast<size_t>(d.Count) + 1, {});
    for (int i = 1; i <= d.Count && !CostCancelled; ++i) {
      const auto& shape = ShapeData.Shape[static_cast<size_t>(i - 1)];
      TCostItemData& item = d.Item[static_cast<size_t>(i)];
      // A shape without sub-paths keeps the empty box: it measures 0 by 0.
      const illustrator::TBoundRect& box = shape.BoundBox;
      item.Width = box.IsEmpty() ? 0 : FiniteQuantity(box.Right - box.Left, "width");
      // Top minus Bottom, because y grows upwards in these coordinates.
      item.Height = box.IsEmpty() ? 0 : FiniteQuantity(box.Top - box.Bottom, "height");
      // The area is that of the bounding box, not of the outline.
      item.Area = FiniteQuantity(item.Width * item.Height, "area");
      item.Color = shape.Color;
      item.Name = RowName(shape.Name, shape.Color);
      item.Length = p.UseLength ? FiniteQuantity(shape.Length, "length") : 0;
      // The bar follows the rows and Cancel is heard between them.
      progress->ProgressBar1->SetPosition(i * 100 / d.Count);
      vcl::EventLoop::Instance().ProcessMessages();
    }
    // Checked again after the loop, since Cancel can arrive while the last row's messages are
    // handled.
    result = !CostCancelled;
  } catch (const std::exception&) {
    // A failure counts as a cancel, so the progress window below is still closed.
    result = false;
  }
  progress->Close();
  progress.reset();
  if (ShapeData.NotCurves > 0) ui::ShowMessageBox(ui::Errors[ui::lang::kLostObjectNotInCurves] + " " + std::to_string(ShapeData.NotCurves));
  return result;
}

std::vector<int> RowOrder(const TCostData& d, const TParameters& p) {
  std::vector<int> order(static_cast<size_t>(d.Count) + 1);
  for (int k = 0; k <= d.Count; ++k) order[static_cast<size_t>(k)] = k;
  // Sorting goes by name; unnamed shapes carry their colour code as name, which is what groups
  // them by colour.
  if (!p.SortByColor || d.Count < 2) return order;
  // The order of CompareNames (UTF-16 code units, a prefix first), rows of equal names kept in
  // their order: a stable sort on names converted once.
  std::vector<std::u16string> keys(static_cast<size_t>(d.Count) + 1);
  for (int k = 1; k <= d.Count; ++k) keys[static_cast<size_t>(k)] = ui::ToUtf16(d.Item[static_cast<size_t>(k)].Name);
  // Starts at begin() + 1 so that the unused element 0 stays in place.
  std::stable_sort(order.begin() + 1, order.end(),
                   [&](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
  return order;
}

void RepriceRow(TFormSingleData& r, const TParameters& p) {
  const double media = r.MediaLength * r.MediaPriceComboValue, cut = r.CutLength * r.CutPriceComboValue;
  // An area is in square millimetres and the price is stored per millimetre, hence the division:
  // 2,000,000 * 0.005 / 1000 = 10, the same as 2 square metres at 5.
  r.MediaPriceValue = FiniteQuantity(p.SheetAsLength ? media : media / 1000, "sheet amount");
  r.CutPriceValue = FiniteQuantity(p.UseLength ? cut : cut / 1000, "service amount");
  r.CommonPrice = FiniteQuantity(r.CutPriceValue + r.MediaPriceValue, "common amount");
}

void PriceRows(TFormData& fd, const TCostData& d, const std::vector<int>& order, const TParameters& p,
               const TPriceData& sheet, const TPriceData& service) {
  fd.Count = d.Count;
  fd.Item.assign(static_cast<size_t>(fd.Count) + 1, {});
  // New rows start with the first entry of each list, or with 0 when there is none.
  const double sheetPrice = sheet.Item.size() > 1 ? sheet.Item[1].Cost : 0;
  const double servicePrice = service.Item.size() > 1 ? service.Item[1].Cost : 0;
  for (int k = 1; k <= fd.Count; ++k) {
    const TCostItemData& s = d.Item[static_cast<size_t>(order[static_cast<size_t>(k)])];
    TFormSingleData& r = fd.Item[static_cast<size_t>(k)];
    r.Color = s.Color;
    r.Name = s.Name;
    r.MediaLength = FiniteQuantity((p.SheetAsLength ? s.Height : s.Height * s.Width) + p.MediaRaport, "sheet quantity");
    // The minimum applies after MediaRaport is added: a height of 300 plus 10 is 310, which a
    // minimum of 500 raises to 500.
    if (p.MediaMinimal > r.MediaLength) r.MediaLength = p.MediaMinimal;
    r.MediaPriceComboItemIndex = 1;
    r.MediaPriceComboValue = sheetPrice;
    r.CutPriceComboItemIndex = 1;
    r.CutPriceComboValue = servicePrice;
    r.CutLength = p.UseLength ? s.Length : s.Area;
    r.CutAverage = p.UseLength ? s.LengthD : s.AreaD;
    // Must follow the quantities and prices above, from which it derives the three amounts.
    RepriceRow(r, p);
  }
}

}  // namespace tools
