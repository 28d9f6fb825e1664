// The cost model: settings, price lists, the measurement of the shapes into rows, their order
// and their pricing. Arrays are used 1-based: element 0 is not used.
#pragma once

#include <string>
#include <vector>

#include "base/RowText.h"
#include "ui/vcl/Graphics.h"

namespace tools {

using base::RowText;

using vcl::TColor;

extern const char* const CostFolder;      // "c:\Ralo\ini\AI\Cost\"
extern const char* const CostConfigPath;  // "c:\Ralo\ini\AI\Cost\Config.ini"
extern const char* const CostSheetPath;   // "c:\Ralo\ini\AI\Cost\Sheet.ini"
extern const char* const CostCutPath;     // "c:\Ralo\ini\AI\Cost\Cut.ini"

struct TParameters {
  double MediaMinimal = 0;
  double MediaRaport = 0;
  double MediaWidth = 0;
  bool SortByColor = false;
  int Units = 1;  // 1 metres, 2 inches
  bool UseLength = false;
  bool SheetAsLength = true;
  bool ShowColumn[10] = {true, true, true, true, true, true, true, true, true, true};
  std::string CDRFileName;
};

// The fields are laid out without padding between them: there is one record per measured shape.
struct TCostItemData {
  TColor Color = 0;
  int SbpCount = 0;
  RowText Name;
  double Width = 0, Height = 0, Area = 0, AreaD = 0, Length = 0, LengthD = 0;
};

struct TCostData {
  int Count = 0;
  std::vector<TCostItemData> Item;
};

// One record per priced row; the integers sit together ahead of the name.
struct TFormSingleData {
  TColor Color = 0;
  int MediaPriceComboItemIndex = 0;
  int CutPriceComboItemIndex = 0;
  RowText Name;
  double MediaLength = 0;
  double MediaPriceComboValue = 0;
  double MediaPriceValue = 0;
  double CutLength = 0;
  double CutAverage = 0;
  double CutPriceComboValue = 0;
  double CutPriceValue = 0;
  double CommonPrice = 0;
};

struct TFormData {
  int Count = 0;
  std::vector<TFormSingleData> Item;
};

struct TPriceItem {
  std::string Name;
  double Cost = 0;  // per millimetre
};

struct TPriceData {
  int Count = 0;
  std::vector<TPriceItem> Item;
  // The entry's name, or empty for an index outside the list.
  std::string NameAt(int index) const;
};

extern bool CostCancelled;

// A quantity, amount or total that is not a finite number counts as 0; the crash log notes it.
double FiniteQuantity(double value, const char* what);

void ReadCostParameters(TParameters& p);
void ReadPriceLists(TPriceData& sheet, TPriceData& service);
void ForceFolderPath(const std::string& path);
int CompareNames(const std::string& a, const std::string& b);
// Measures the selection into rows; true when rows may be shown.
bool CollectCostItems(TCostData& d, TParameters& p);
std::vector<int> RowOrder(const TCostData& d, const TParameters& p);
void PriceRows(TFormData& fd, const TCostData& d, const std::vector<int>& order, const TParameters& p,
               const TPriceData& sheet, const TPriceData& service);
// Amounts of one row again from its stored prices; quantities stay.
void RepriceRow(TFormSingleData& r, const TParameters& p);

// The sums of the priced rows, as the totals row shows them before unit conversion: quantities in
// millimetres (square millimetres for an area), amounts in the price lists' currency.
struct TCostTotals {
  double MediaLength = 0, MediaPriceValue = 0, CutLength = 0, CutPriceValue = 0, CommonPrice = 0;
};
TCostTotals CostTotals(const TFormData& fd);

// A row's name: the shape's name, or its colour as "#RRGGBB" when it has none.
std::string RowName(const std::string& shapeName, TColor color);

}  // namespace tools
