#include "tools/measure/CostAddForm.h"

#include "ui/FormSetup.h"
#include "ui/LanguageTables.h"

namespace tools {

TCostAddFm::TCostAddFm(vcl::Component* owner) : vcl::Form(owner, "TCostAddFm") {
  Name = "CostAddFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 372, 122);
  KeyPreview = true;
  GroupBox1 = new vcl::GroupBox(this);
  GroupBox1->Name = "GroupBox1";
  GroupBox1->SetParent(this);
  GroupBox1->SetBounds(6, 4, 360, 80);
  GroupBox1->SetCaption("Add/remove position");
  Label2 = new vcl::Label(this);
  Label2->Name = "Label2";
  Label2->SetParent(GroupBox1);
  Label2->SetBounds(12, 24, 60, 13);
  Label2->SetCaption("Name");
  Edit1 = new vcl::Edit(this);
  Edit1->Name = "Edit1";
  Edit1->SetParent(GroupBox1);
  Edit1->SetBounds(80, 20, 268, 21);
  Edit1->SetText("New Position");
  Label3 = new vcl::Label(this);
  Label3->Name = "Label3";
  Label3->SetParent(GroupBox1);
  Label3->SetBounds(12, 52, 60, 13);
  Label3->SetCaption("Price");
  Edit2 = new ui::TRaloNumericEdit(this);
  Edit2->Name = "Edit2";
  Edit2->SetParent(GroupBox1);
  Edit2->SetBounds(80, 48, 120, 21);
  Edit2->SetValueType(ui::vtFloat);
  Edit2->SetDecimal(2);
  Edit2->SetKoef(1);
  Edit2->SetValue(100);
  Button1 = new vcl::Button(this);
  Button1->Name = "Button1";
  Button1->SetParent(this);
  Button1->SetBounds(210, 90, 75, 25);
  Button1->SetCaption("OK");
  Button1->ModalResult = vcl::mrOk;
  OKButton = new vcl::Button(this);
  OKButton->Name = "OKButton";
  OKButton->SetParent(this);
  OKButton->SetBounds(291, 90, 75, 25);
  OKButton->SetCaption("Cancel");
  OKButton->ModalResult = vcl::mrCancel;
  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnKeyPress = [this](vcl::Component& s, char16_t& k) { FormKeyPress(s, k); };
  DoCreate();
}

void TCostAddFm::FormCreate(vcl::Component&) {
  ui::SetupToolWindow(*this);
  ui::TranslateForm(*this);
}

void TCostAddFm::FormKeyPress(vcl::Component&, char16_t& key) { ui::CloseOnEscape(*this, key); }

}  // namespace tools
