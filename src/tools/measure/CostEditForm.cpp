/*
 * Lets the user pick or type a material and a service for a cost row and adjust their prices. A
 * change in either box looks the name up in the matching price file and puts the price, converted
 * by Units, into the field beside it. The price files are read here but not written; results stay
 * in the controls for the caller.
 */
#include "tools/measure/CostEditForm.h"

#include "platform/OsServices.h"
#include "tools/measure/CostProcedures.h"
#include "ui/FormSetup.h"
#include "ui/IniValues.h"
#include "ui/LanguageTables.h"
#include "ui/Units.h"

namespace tools {

namespace {

// The entry's stored price from a price file, 100 when the file has no such entry.
double StoredPrice(const char* path, const std::string& name) {
  // The file is opened afresh on each lookup, so prices saved meanwhile by the settings window are
  // picked up.
  return ui::ReadIniFloat(*platform::Os().OpenIni(path), name, "Cost", 100);
}

}  // namespace

TCostEditFm::TCostEditFm(vcl::Component* owner) : vcl::Form(owner, "TCostEditFm") {
  Name = "CostEditFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 512, 125);
  KeyPreview = true;
  GroupBox1 = vcl::Make<vcl::GroupBox>(this, this, "GroupBox1", 6, 4, 500, 82);
  GroupBox1->SetCaption("Edit");
  auto label = [this](const char* name, const char* caption, int left, int top) {
    auto* l = vcl::Make<vcl::Label>(this, GroupBox1, name, left, top, 50, 13);
    l->SetCaption(caption);
    return l;
  };
  auto combo = [this](const char* name, int top) {
    auto* c = vcl::Make<vcl::ComboBox>(this, GroupBox1, name, 64, top, 250, 21);
    // Free typing is allowed, so a name may have no entry in the price file; StoredPrice then
    // supplies 100.
    c->DropDownList = false;
    return c;
  };
  auto price = [this](const char* name, int top) {
    auto* e = vcl::Make<ui::TRaloNumericEdit>(this, GroupBox1, name, 372, top, 116, 21);
    e->SetValueType(ui::vtFloat);
    e->SetDecimal(2);
    e->SetKoef(1);
    e->SetValue(100);
    return e;
  };
  Label1 = label("Label1", "Sheet", 10, 24);
  ComboBox1 = combo("ComboBox1", 20);
  Label2 = label("Label2", "Price", 326, 24);
  RaloNumericEdit1 = price("RaloNumericEdit1", 20);
  Label3 = label("Label3", "Service", 10, 54);
  ComboBox2 = combo("ComboBox2", 50);
  Label4 = label("Label4", "Price", 326, 54);
  RaloNumericEdit2 = price("RaloNumericEdit2", 50);
  Button1 = vcl::Make<vcl::Button>(this, this, "Button1", 431, 94, 75, 25);
  Button1->SetCaption("OK");
  Button1->ModalResult = vcl::mrOk;
  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnKeyPress = [this](vcl::Component& s, char16_t& k) { FormKeyPress(s, k); };
  // Attached after the fields get their starting 100, which stays until a box changes.
  ComboBox1->OnChange = [this](vcl::Component& s) { ComboBox1Change(s); };
  ComboBox2->OnChange = [this](vcl::Component& s) { ComboBox2Change(s); };
  DoCreate();
}

void TCostEditFm::FormCreate(vcl::Component&) {
  ui::SetupToolWindow(*this);
  ui::TranslateForm(*this);
}

void TCostEditFm::FormKeyPress(vcl::Component&, char16_t& key) { ui::CloseOnEscape(*this, key); }

void TCostEditFm::ComboBox1Change(vcl::Component&) {
  // Units has to be set before the box changes, since the conversion uses its value at that
  // moment; a later change of Units does not refresh the price.
  RaloNumericEdit1->SetValue(ui::UnitsToLength(StoredPrice(CostSheetPath, ComboBox1->Text()), Units));
}

void TCostEditFm::ComboBox2Change(vcl::Component&) {
  RaloNumericEdit2->SetValue(ui::UnitsToLength(StoredPrice(CostCutPath, ComboBox2->Text()), Units));
}

}  // namespace tools
