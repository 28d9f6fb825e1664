// The cost settings window: the cost parameters and the two price lists.
#pragma once

#include "ui/RaloNumericEdit.h"
#include "ui/vcl/Form.h"

namespace tools {

class TCostConfigFm : public vcl::Form {
 public:
  explicit TCostConfigFm(vcl::Component* owner);

  vcl::PageControl* PageControl1;
  vcl::TabSheet* TabSheet1;
  vcl::TabSheet* TabSheet2;
  vcl::Button* Button1;
  vcl::Button* OKButton;
  vcl::ImageList* ImageList1;
  vcl::Label *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
  vcl::ComboBox* ecUnits;
  ui::TRaloNumericEdit *ecMW, *ecOP, *ecRap;
  vcl::ComboBox* ecLA;
  vcl::ComboBox* ecSA;
  vcl::CheckListBox* ecOutput;
  vcl::CheckBox* ecSort;
  vcl::GroupBox* GroupBox1;
  vcl::GroupBox* GroupBox2;
  vcl::ToolBar* ToolBar1;
  vcl::ToolBar* ToolBar2;
  vcl::ListView* ecpM;
  vcl::ListView* ecpC;

  void FormCreate(vcl::Component& sender);
  void FormKeyPress(vcl::Component& sender, char16_t& key);
  void ecUnitsChange(vcl::Component& sender);
  void Button1Click(vcl::Component& sender);
  void ToolButton4Click(vcl::Component& sender);  // add
  void ToolButton5Click(vcl::Component& sender);  // delete
  void ToolButton6Click(vcl::Component& sender);  // edit
  void ToolButton7Click(vcl::Component& sender);  // move up
  void ToolButton8Click(vcl::Component& sender);  // move down
  // Writes one list whole into its price file, as OK does (also for `ralo prices`).
  void SavePriceList(const char* path, const vcl::ListView& list);

 private:
  vcl::ListView& ListOf(vcl::Component& sender);
  int IconOf(const vcl::ListView& list) const { return &list == ecpM ? 3 : 4; }
  void BuildPricesPage();
  void LoadPriceList(const char* path, vcl::ListView& list);
};

}  // namespace tools
