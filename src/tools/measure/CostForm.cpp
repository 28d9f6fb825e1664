/*
 * Shows the measured shapes as priced rows and lets the user reprice a row, copy totals and export
 * the table. StartCostTool builds the form and loads settings and price lists, then CalculateCost
 * measures shapes into D, sorts them through order, prices them into FD and fills the list. D
 * keeps the measuring order, order maps a displayed row to its shape, and FD is already in
 * displayed order. These arrays count from 1 while list rows count from 0. Cells are formatted on
 * demand from FD, so an edit changes FD first and then refills the list.
 */
#include "tools/measure/CostForm.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "platform/OsServices.h"
#include "platform/WindowPeers.h"
#include "tools/measure/CostConfigForm.h"
#include "tools/measure/CostEditForm.h"
#include "tools/measure/CostIcons.h"
#include "ui/FormSetup.h"
#include "ui/LanguageTables.h"
#include "ui/ListExport.h"
#include "ui/Text.h"
#include "ui/Units.h"

namespace tools {

// Indexed by column number, as P.ShowColumn is, so both must keep the same column order.
const int CostColumnWidths[10] = {40, 100, 60, 100, 60, 60, 60, 100, 60, 60};
vcl::WeakRef<TeCostFm> eCostFm;

namespace {

// A row's height in the list when the platform cannot tell it: the small icons' 16 pixels + 1.
constexpr int kDefaultItemHeight = 17;

std::string Num(double v) { return ui::FormatGeneral(v); }

// The sum of one field over the rows 1 ... Count.
double Total(const TFormData& fd, double TFormSingleData::*field, const char* what) {
  // Item[0] is a placeholder, so an empty table with Count 0 adds nothing and gives 0.
  double sum = 0;
  for (int k = 1; k <= fd.Count; ++k) sum += fd.Item[static_cast<size_t>(k)].*field;
  // Finite rows can still add up to infinity, so the sum is checked as well as the rows.
  return FiniteQuantity(sum, what);
}

// The form owns the item, while parent only decides which menu it appears in.
vcl::MenuItem* Item(TeCostFm* form, vcl::MenuItem& parent, const char* name, const char* caption) {
  auto* m = new vcl::MenuItem(form);
  m->Name = name;
  m->Caption = caption;
  parent.Add(m);
  return m;
}

}  // namespace

TeCostFm::TeCostFm(vcl::Component* owner) : vcl::Form(owner, "TeCostFm") {
  Name = "eCostFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 514, 379);
  KeyPreview = true;
  ImageList1 = new vcl::ImageList(this);
  ImageList1->Name = "ImageList1";
  PopupMenu1 = new vcl::PopupMenu(this);
  PopupMenu1->Name = "PopupMenu1";
  qwerqwer1 = Item(this, PopupMenu1->Items(), "qwerqwer1", "Copy to clipboard");
  // N1 to N4 hang under qwerqwer1 and form its submenu; the other two commands sit at the top
  // level.
  N1 = Item(this, *qwerqwer1, "N1", "File name");
  N2 = Item(this, *qwerqwer1, "N2", "Sheet");
  N3 = Item(this, *qwerqwer1, "N3", "Service");
  N4 = Item(this, *qwerqwer1, "N4", "Cost");
  qwer1 = Item(this, PopupMenu1->Items(), "qwer1", "Save to file (CSV)");
  qwe1 = Item(this, PopupMenu1->Items(), "qwe1", "Options");
  ListView1 = vcl::Make<vcl::ListView>(this, this, "ListView1", 0, 0, 514, 344);
  ListView1->AlignTo = vcl::Align::Top;
  ListView1->SetSmallImages(ImageList1);
  ListView1->PopupMenu = PopupMenu1;
  ImageList1->Users.push_back(ListView1);
  ConfButton = vcl::Make<vcl::BitBtn>(this, this, "ConfButton", 4, 350, 25, 25);
  ConfButton->SetGlyph(CostMenuGlyph());
  OKButton = vcl::Make<vcl::Button>(this, this, "OKButton", 435, 350, 75, 25);
  OKButton->SetCaption("OK");

  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnKeyPress = [this](vcl::Component& s, char16_t& k) { FormKeyPress(s, k); };
  OnClose = [this](vcl::Component& s, vcl::CloseAction& a) { FormClose(s, a); };
  OnPositionChanging = [this](int& x, int& y, int cx, int cy) { WMWindowPosChanging(x, y, cx, cy); };
  OKButton->OnClick = [this](vcl::Component& s) { OKButtonClick(s); };
  ConfButton->OnClick = [this](vcl::Component& s) { ConfButtonClick(s); };
  ListView1->OnDblClick = [this](vcl::Component& s) { ListView1DblClick(s); };
  N1->OnClick = [this](vcl::Component& s) { N1Click(s); };
  N2->OnClick = [this](vcl::Component& s) { N2Click(s); };
  N3->OnClick = [this](vcl::Component& s) { N3Click(s); };
  N4->OnClick = [this](vcl::Component& s) { N4Click(s); };
  qwer1->OnClick = [this](vcl::Component& s) { qwer1Click(s); };
  qwe1->OnClick = [this](vcl::Component& s) { qwe1Click(s); };
  // Comes last because FormCreate is reached through OnCreate and works on the finished form.
  DoCreate();
}

TeCostFm::~TeCostFm() {
  // A newer start may already have pointed eCostFm at another window, which an older one must not
  // clear when it goes.
  if (eCostFm == this) eCostFm = nullptr;
}

void TeCostFm::FormCreate(vcl::Component&) { ui::SetupToolWindow(*this); }
void TeCostFm::FormKeyPress(vcl::Component&, char16_t& key) { ui::CloseOnEscape(*this, key); }
// Free makes the closed window delete itself, which StartCostTool relies on after it gives up
// ownership.
void TeCostFm::FormClose(vcl::Component&, vcl::CloseAction& action) { action = vcl::CloseAction::Free; }
void TeCostFm::OKButtonClick(vcl::Component&) { Close(); }

void TeCostFm::ConfButtonClick(vcl::Component&) {
  int x = 0, y = 0;
  platform::Peers().CursorPos(x, y);
  PopupMenu1->Popup(x, y);
}

void TeCostFm::WMWindowPosChanging(int& x, int& y, int cx, int cy) {
  int L = 0, T = 0, R = 0, B = 0;
  platform::Peers().ScreenWorkArea(L, T, R, B);
  // Only the position changes, never the size. With a work area from 0 to 1920 and a width of 514,
  // x = 7 becomes 0, and x = 1400 becomes 1406 because the right edge is 6 pixels off.
  if (std::abs(L - x) <= 10) x = L;
  if (std::abs((R - cx) - x) <= 10) x = R - cx;
  if (std::abs(T - y) <= 10) y = T;
  if (std::abs((B - cy) - y) <= 10) y = B - cy;
}

// MediaLength holds a length or an area depending on SheetAsLength, so the conversion must follow
// the same flag that PriceRows used.
std::string TeCostFm::MaterialTotalText(int cut) const {
  const double sum = Total(FD, &TFormSingleData::MediaLength, "sheet total");
  return Num(P.SheetAsLength ? ui::LengthToUnits(sum, P.Units, cut) : ui::AreaToUnits(sum, P.Units, cut));
}

// CutLength likewise holds a length under UseLength and an area otherwise.
std::string TeCostFm::ServiceTotalText(int cut) const {
  const double sum = Total(FD, &TFormSingleData::CutLength, "service total");
  return Num(P.UseLength ? ui::LengthToUnits(sum, P.Units, cut) : ui::AreaToUnits(sum, P.Units, cut));
}

double TeCostFm::CostTotal() const {
  const double media = Total(FD, &TFormSingleData::MediaPriceValue, "sheet amount total");
  const double cut = Total(FD, &TFormSingleData::CutPriceValue, "service amount total");
  // Both parts are finite here, but adding them can still overflow.
  return FiniteQuantity(media + cut, "cost total");
}

void TeCostFm::N1Click(vcl::Component&) { ui::CopyTextToClipboard(P.CDRFileName); }
void TeCostFm::N2Click(vcl::Component&) { ui::CopyTextToClipboard(MaterialTotalText(-1)); }
void TeCostFm::N3Click(vcl::Component&) { ui::CopyTextToClipboard(ServiceTotalText(-1)); }
void TeCostFm::N4Click(vcl::Component&) { ui::CopyTextToClipboard(Num(CostTotal())); }
void TeCostFm::qwer1Click(vcl::Component&) { ui::SaveListViewToCSV(*ListView1); }

void TeCostFm::qwe1Click(vcl::Component&) {
  auto settings = std::make_unique<TCostConfigFm>(nullptr);
  settings->ShowModal();
}

void TeCostFm::ListView1DblClick(vcl::Component&) {
  const int index = ListView1->Selected();
  // Negative means no selection. The list has two rows more than FD: with Count 3, indexes 0 to 2
  // can be edited, 3 is the blank row and 4 the totals.
  if (index < 0 || index >= FD.Count) return;
  // r refers into FD.Item, so FD must not be refilled while the editor is open.
  TFormSingleData& r = FD.Item[static_cast<size_t>(index + 1)];
  auto editor = std::make_unique<TCostEditFm>(nullptr);
  editor->Units = P.Units;
  auto sections = [](const char* path) { return platform::Os().OpenIni(path)->ReadSections(); };
  editor->ComboBox1->SetItems(sections(CostSheetPath));
  editor->ComboBox2->SetItems(sections(CostCutPath));
  // Rows store 1-based entry numbers and combo boxes count from 0, so entry 1 selects item 0.
  editor->ComboBox1->SetItemIndex(r.MediaPriceComboItemIndex - 1);
  editor->ComboBox2->SetItemIndex(r.CutPriceComboItemIndex - 1);
  // Stored prices are per millimetre; the editor shows them per display unit.
  editor->RaloNumericEdit1->SetValue(ui::UnitsToLength(r.MediaPriceComboValue, P.Units));
  editor->RaloNumericEdit2->SetValue(ui::UnitsToLength(r.CutPriceComboValue, P.Units));
  // Any other result leaves the row as it was, since nothing is written to r before this point.
  if (editor->ShowModal() != vcl::mrOk) return;
  // The inverse of the scaling above. With a factor of 1000, a stored 0.005 is edited as 5 and
  // goes back as 0.005.
  const double factor = ui::UnitsToLength(1, P.Units);
  // With nothing selected the index is -1 and 0 is stored, for which NameAt returns an empty name.
  r.MediaPriceComboItemIndex = editor->ComboBox1->ItemIndex() + 1;
  r.CutPriceComboItemIndex = editor->ComboBox2->ItemIndex() + 1;
  r.MediaPriceComboValue = editor->RaloNumericEdit1->Value() / factor;
  r.CutPriceComboValue = editor->RaloNumericEdit2->Value() / factor;
  RepriceRow(r, P);
  // Changing FD alone would leave the old totals, because the totals row is computed once per
  // fill.
  FillCostList(*this);
}

void TeCostFm::BuildColumns() {
  ListView1->ClearColumns();
  int sum = 0;
  for (int c = 0; c < 10; ++c) {
    if (!P.ShowColumn[c]) continue;
    // Captions exist for columns 1 to 9 only, hence c - 1: column 1 takes the first caption and
    // column 9 the one eight places later.
    ListView1->AddColumn(c == 0 ? "\xE2\x84\x96" : ui::ProgressCaptions[ui::lang::kCostCaptions][ui::lang::kCostColumnsFirst + static_cast<size_t>(c - 1)],
                         CostColumnWidths[c]);
    // With all ten columns shown the widths add up to 700, plus ten times the bevel width.
    sum += CostColumnWidths[c] + ListView1->BevelWidth;
  }
  SetClientWidth(sum);
  ListView1->SetWidth(sum);
  OKButton->SetLeft(sum - OKButton->Width() - 4);
}

void TeCostFm::DrawIcons() {
  // Rows of one colour and one marking show the same icon: the list holds each once and a row
  // refers to it by index.
  ImageList1->Clear();
  // The map holds positions in ImageList1, so both must be emptied together.
  iconIndex.clear();
  // Kept apart from P so that IconOf later applies the same limit, even if P.MediaWidth has
  // changed by then.
  iconMediaWidth = P.MediaWidth;
  for (int k = 1; k <= D.Count; ++k) {
    const TCostItemData& s = D.Item[static_cast<size_t>(order[static_cast<size_t>(k)])];
    // A shape is marked when it is wider than the sheet: with a sheet width of 1000, 1200 is
    // marked and 1000 is not. A sheet width of 0 marks any shape with a positive width.
    const std::pair<TColor, bool> key{s.Color, s.Width > iconMediaWidth};
    // Count() is read before the image is added, so it is the index the new image will get. Rows
    // coloured red, red, blue with equal marking get images 0, 0 and 1.
    if (iconIndex.try_emplace(key, ImageList1->Count()).second) ImageList1->Add(CostRowIcon(key.first, key.second));
  }
}

int TeCostFm::IconOf(int k) const {
  // Called while rows are shown, so a row outside the current data gets no image instead of
  // reading past the arrays.
  if (k < 1 || k > D.Count || static_cast<size_t>(k) >= order.size()) return -1;
  const size_t shape = static_cast<size_t>(order[static_cast<size_t>(k)]);
  if (shape >= D.Item.size()) return -1;
  const TCostItemData& s = D.Item[shape];
  // The key must be built exactly as in DrawIcons, or the lookup misses and the row loses its
  // icon.
  auto it = iconIndex.find({s.Color, s.Width > iconMediaWidth});
  return it == iconIndex.end() ? -1 : it->second;
}

void TeCostFm::SizeWindow() {
  const int n = static_cast<int>(ListView1->Items().size());
  if (n < 1) return;
  // Without a platform peer there is no height to ask for, and the default below applies.
  int h = ListView1->Peer() ? ListView1->Peer()->ItemHeight() : 0;
  if (h <= 0) h = kDefaultItemHeight;
  // One row height is added to those of the items, and 60 pixels hold the margins and buttons.
  // Five items of 17 pixels give 17 * 6 + 60 = 162, with the list 127 high and the buttons at 132.
  const int height = h * (n + 1) + 60;
  SetClientHeight(height);
  ListView1->SetHeight(height - 35);
  ConfButton->SetTop(height - 30);
  OKButton->SetTop(height - 30);
}

namespace {

// The texts of a cost window's cells, in the settings' units, for the columns shown.
class CostCells {
 public:
  // The form is held by reference, so edits in FD show up, while P is copied. The row callback
  // belongs to the form's own list, so f must outlive it.
  explicit CostCells(const TeCostFm& f) : f_(f), P(f.P) {}

  vcl::ListItem Row(int k) const {
    // The rows are read when shown: a row the priced rows no longer have shows empty.
    if (k < 1 || static_cast<size_t>(k) >= f_.FD.Item.size()) return {std::to_string(k), {}, -1};
    const TFormSingleData& r = f_.FD.Item[static_cast<size_t>(k)];
    vcl::ListItem item{std::to_string(k), {}, f_.IconOf(k)};
    item.SubItems.reserve(10);
    // Column 0 is the item's caption, the row number, so the subitems start at column 1.
    for (int c = 1; c < 10; ++c)
      if (P.ShowColumn[c]) item.SubItems.push_back(Cell(r, c));
    return item;
  }
  vcl::ListItem Totals() const {
    const TFormData& fd = f_.FD;
    // Each position is a column number and uses the same conversion as Cell. Columns 3, 6 and 7
    // stay empty because unit prices and averages have no meaningful sum.
    const std::string totals[10] = {"",
                                    ui::ProgressCaptions[ui::lang::kCostCaptions][ui::lang::kCostTotalRow],
                                    material(Total(fd, &TFormSingleData::MediaLength, "sheet total"), 2),
                                    "",
                                    plain(Total(fd, &TFormSingleData::MediaPriceValue, "sheet amount total"), 2),
                                    service(Total(fd, &TFormSingleData::CutLength, "service total"), 4),
                                    "",
                                    "",
                                    plain(Total(fd, &TFormSingleData::CutPriceValue, "service amount total"), 2),
                                    plain(Total(fd, &TFormSingleData::CommonPrice, "common total"), 2)};
    vcl::ListItem sum{"", {}, -1};
    for (int c = 1; c < 10; ++c)
      if (P.ShowColumn[c]) sum.SubItems.push_back(totals[c]);
    return sum;
  }

 private:
  std::string Cell(const TFormSingleData& r, int c) const {
    switch (c) {
      case 1: return r.Name;
      case 2: return material(r.MediaLength, 2);
      // Price and name are stored separately in the row, so the price may differ from the list
      // entry named beside it.
      case 3: return price(r.MediaPriceComboValue) + " | " + f_.PriceSheet.NameAt(r.MediaPriceComboItemIndex);
      case 4: return plain(r.MediaPriceValue, 2);
      case 5: return service(r.CutLength, 4);
      case 6: return service(r.CutAverage, 2);
      case 7: return price(r.CutPriceComboValue) + " | " + f_.PriceService.NameAt(r.CutPriceComboItemIndex);
      case 8: return plain(r.CutPriceValue, 2);
      default: return plain(r.CommonPrice, 2);
    }
  }
  std::string length(double v, int cut) const { return Num(ui::LengthToUnits(v, P.Units, cut)); }
  std::string area(double v, int cut) const { return Num(ui::AreaToUnits(v, P.Units, cut)); }
  std::string material(double v, int cut) const { return P.SheetAsLength ? length(v, cut) : area(v, cut); }
  std::string service(double v, int cut) const { return P.UseLength ? length(v, cut) : area(v, cut); }
  // Amounts of money have no unit, so 0 is passed where the measured values pass P.Units, which is
  // 1 or 2.
  static std::string plain(double v, int cut) { return Num(ui::LengthToUnits(v, 0, cut)); }
  // Prices convert the opposite way to quantities: a longer unit costs more, so 0.005 per
  // millimetre reads as 5 per metre.
  std::string price(double v) const { return Num(ui::UnitsToLength(v, P.Units)); }

  const TeCostFm& f_;
  const TParameters P;  // the settings the columns were built for
};

}  // namespace

void FillCostList(TeCostFm& f) {
  // The priced rows are read from the form's rows when shown; the blank row and the totals row
  // after them are made here, once.
  auto cells = std::make_shared<const CostCells>(f);
  auto totals = std::make_shared<const vcl::ListItem>(cells->Totals());
  const int n = f.FD.Count;
  // The callback shares ownership of cells and totals, which keeps them alive until the list gets
  // new rows. With n = 3, rows 0 to 2 are priced, row 3 is blank and row 4 shows the totals.
  f.ListView1->SetRows(n + 2, [cells, totals, n](int row) {
    if (row < n) return cells->Row(row + 1);
    return row == n ? vcl::ListItem{"", {}, -1} : *totals;
  });
}

// Needs eCostFm to point at a live form with its settings and price lists loaded. The steps depend
// on each other: order is used by both DrawIcons and PriceRows, the totals need FD priced, and
// SizeWindow counts the filled rows.
bool CalculateCost() {
  TeCostFm& f = *eCostFm.Get();
  if (!CollectCostItems(f.D, f.P)) return false;
  f.BuildColumns();
  f.order = RowOrder(f.D, f.P);
  f.DrawIcons();
  PriceRows(f.FD, f.D, f.order, f.P, f.PriceSheet, f.PriceService);
  FillCostList(f);
  f.SizeWindow();
  return true;
}

void ResetCostTool() { CostCancelled = false; }

void StartCostTool() {
  if (!platform::Os().DirectoryExists(CostFolder)) ForceFolderPath(CostFolder);
  auto form = std::make_unique<TeCostFm>(nullptr);
  // Set before CalculateCost, which finds its form only through this reference.
  eCostFm = form.get();
  ui::TranslateForm(*form);
  // Read before measuring, because UseLength decides whether curve lengths are collected.
  ReadCostParameters(form->P);
  ReadPriceLists(form->PriceSheet, form->PriceService);
  // On success the form is on its own and is freed when closed. Otherwise the unique_ptr destroys
  // it unseen, and its destructor empties eCostFm.
  if (CalculateCost()) form.release()->Show();
}

}  // namespace tools
