/*
 * Collects a name and a price for one price-list entry in a small modal window. TCostConfigFm
 * creates it both to add and to edit an entry, presets the fields as needed, and reads Edit1 and
 * Edit2 back once ShowModal returns mrOk; nothing is checked or stored here.
 */
#include "tools/measure/CostAddForm.h"

#include "ui/FormSetup.h"
#include "ui/LanguageTables.h"

namespace tools {

TCostAddFm::TCostAddFm(vcl::Component* owner) : vcl::Form(owner, "TCostAddFm") {
  Name = "CostAddFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 372, 122);
  KeyPreview = true;
  GroupBox1 = vcl::Make<vcl::GroupBox>(this, this, "GroupBox1", 6, 4, 360, 80);
  GroupBox1->SetCaption("Add/remove position");
  Label2 = vcl::Make<vcl::Label>(this, GroupBox1, "Label2", 12, 24, 60, 13);
  Label2->SetCaption("Name");
  Edit1 = vcl::Make<vcl::Edit>(this, GroupBox1, "Edit1", 80, 20, 268, 21);
  Edit1->SetText("New Position");
  Label3 = vcl::Make<vcl::Label>(this, GroupBox1, "Label3", 12, 52, 60, 13);
  Label3->SetCaption("Price");
  Edit2 = vcl::Make<ui::TRaloNumericEdit>(this, GroupBox1, "Edit2", 80, 48, 120, 21);
  Edit2->SetValueType(ui::vtFloat);
  Edit2->SetDecimal(2);
  Edit2->SetKoef(1);
  // The starting name and price are what a new entry begins with; when editing, the caller
  // overwrites both after construction.
  Edit2->SetValue(100);
  Button1 = vcl::Make<vcl::Button>(this, this, "Button1", 210, 90, 75, 25);
  Button1->SetCaption("OK");
  Button1->ModalResult = vcl::mrOk;
  // Despite its name this is the Cancel button, and Button1 is the one that confirms.
  OKButton = vcl::Make<vcl::Button>(this, this, "OKButton", 291, 90, 75, 25);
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
