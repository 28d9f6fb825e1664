// The cost window: one priced row per measured shape, a totals row, price editing, copies to the
// clipboard, CSV export and the settings window.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "tools/measure/CostProcedures.h"
#include "ui/vcl/Form.h"

namespace tools {

extern const int CostColumnWidths[10];

class TeCostFm : public vcl::Form {
 public:
  explicit TeCostFm(vcl::Component* owner);
  ~TeCostFm() override;

  vcl::ListView* ListView1;
  vcl::ImageList* ImageList1;
  vcl::BitBtn* ConfButton;
  vcl::Button* OKButton;
  vcl::PopupMenu* PopupMenu1;
  vcl::MenuItem *qwerqwer1, *N1, *N2, *N3, *N4, *qwer1, *qwe1;

  TParameters P;
  TCostData D;
  TFormData FD;
  std::vector<int> order;
  // The index in ImageList1 of each distinct icon, by colour and marking: the list holds each once.
  std::map<std::pair<TColor, bool>, int> iconIndex;
  double iconMediaWidth = 0;  // the sheet width the icons were marked against
  TPriceData PriceSheet;
  TPriceData PriceService;

  void FormCreate(vcl::Component& sender);
  void FormKeyPress(vcl::Component& sender, char16_t& key);
  void FormClose(vcl::Component& sender, vcl::CloseAction& action);
  void OKButtonClick(vcl::Component& sender);
  void ConfButtonClick(vcl::Component& sender);
  void ListView1DblClick(vcl::Component& sender);
  void N1Click(vcl::Component& sender);
  void N2Click(vcl::Component& sender);
  void N3Click(vcl::Component& sender);
  void N4Click(vcl::Component& sender);
  void qwer1Click(vcl::Component& sender);
  void qwe1Click(vcl::Component& sender);
  // The window is about to move to (x, y) with size (cx, cy): edges within 10 pixels of the
  // work area's snap to it.
  void WMWindowPosChanging(int& x, int& y, int cx, int cy);

  void BuildColumns();
  void DrawIcons();
  // The image of row k (1-based, as FD), or -1.
  int IconOf(int k) const;
  void SizeWindow();
  // Texts of the copies and of the totals row.
  std::string MaterialTotalText(int cut) const;
  std::string ServiceTotalText(int cut) const;
  double CostTotal() const;
};

extern vcl::WeakRef<TeCostFm> eCostFm;  // empty once the window is gone

void FillCostList(TeCostFm& form);
// The calculation on the current cost window; true when it is to be shown.
bool CalculateCost();

// The start routine the export dispatches to.
void StartCostTool();
// Puts the tool's flags back as they are at load.
void ResetCostTool();

}  // namespace tools
