/*
 * Builds the about window around a banner painted in code. The constructor lays out the controls,
 * sets the handlers and ends in DoCreate; FormCreate then fills in the banner, the version read
 * from the module file and the contact lines. Five images share one place, and the one whose code
 * equals platform::ModuleCode is drawn and shown. ShowAboutWindow translates the finished form and
 * runs it modally.
 */
#include "ui/AboutForm.h"

#include <memory>

#include "base/BuildInfo.h"
#include "platform/ModuleFile.h"
#include "ui/FormSetup.h"
#include "ui/LanguageTables.h"
#include "ui/RaloDialogs.h"

namespace ui {

const char* const HelpAddress = "https://help.example.com/ralo/starter";

namespace {

// Module codes of the five banners, one per module of the product.
const char* const kImageModule[5] = {"AS", "AC", "AM", "AE", "AX"};

// The tab splits label from text; FormCreate sets the tab width that lines up the second column.
const char* const kContactLines[5] = {
    RALO_COMPANY "\tsign and print shop software",
    "Web:\thttps://www.example.com/ralo",
    "Mail:\tsupport@example.com",
    "Sales:\tsales@example.com",
    "Phone:\t+1 555 0100 (example)",
};

// 5 x 7 glyphs for the banner's lettering.
const char* Glyph(char c) {
  // The seven literals join into one string of 35 characters, row after row, where '1' is a
  // painted cell.
  switch (c) {
    case 'R': return "11110" "10001" "10001" "11110" "10100" "10010" "10001";
    case 'A': return "01110" "10001" "10001" "11111" "10001" "10001" "10001";
    case 'L': return "10000" "10000" "10000" "10000" "10000" "10000" "11111";
    case 'O': return "01110" "10001" "10001" "10001" "10001" "10001" "01110";
    case 'S': return "01111" "10000" "10000" "01110" "00001" "00001" "11110";
    case 'T': return "11111" "00100" "00100" "00100" "00100" "00100" "00100";
    case 'E': return "11111" "10000" "10000" "11110" "10000" "10000" "11111";
    // Other characters are blank but still take up a letter's width.
    default: return "00000" "00000" "00000" "00000" "00000" "00000" "00000";
  }
}

// Each cell becomes a square of scale pixels, and x moves on by six cells, five for the glyph and
// one for the gap. RALO at scale 9 starts at 52 and steps by 54, so its last letter ends at 52 + 3
// * 54 + 45 = 259, left of the ellipse at 300.
void Letters(vcl::Bitmap& b, const std::string& text, int x, int y, int scale, vcl::TColor c) {
  for (char ch : text) {
    const char* g = Glyph(ch);
    for (int r = 0; r < 7; ++r)
      for (int k = 0; k < 5; ++k)
        if (g[r * 5 + k] == '1') b.FillRect(x + k * scale, y + r * scale, x + (k + 1) * scale, y + (r + 1) * scale, c);
    x += 6 * scale;
  }
}

}  // namespace

vcl::Bitmap DrawBanner() {
  // The background goes first because later drawing covers it. Its colours run from (20, 40, 110)
  // at the top left to (59, 143, 159) at the bottom right, within the range of a byte.
  vcl::Bitmap b(400, 150);
  // A deep blue to teal gradient.
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 400; ++x)
      b.SetPixel(x, y, vcl::RGB(20 + x / 10, 40 + x / 5 + y / 6, 110 + y / 3));
  // A ruler along the bottom, as on a cutting table.
  b.FillRect(0, 128, 400, 150, vcl::RGB(245, 222, 120));
  // Ticks stand 5 pixels apart: x = 5 ends at 133, 25 at 137 and 50 at 142. The test for 50 comes
  // first, since multiples of 50 also divide by 25.
  for (int x = 0; x < 400; x += 5) b.Line(x, 128, x, x % 50 == 0 ? 142 : (x % 25 == 0 ? 137 : 133), vcl::clBlack);
  // Crop marks in the corners of the lettering's sheet.
  const vcl::TColor mark = vcl::clWhite;
  b.Line(20, 20, 40, 20, mark); b.Line(20, 20, 20, 40, mark);
  b.Line(380, 20, 360, 20, mark); b.Line(380, 20, 380, 40, mark);
  b.Line(20, 112, 40, 112, mark); b.Line(20, 112, 20, 92, mark);
  b.Line(380, 112, 360, 112, mark); b.Line(380, 112, 380, 92, mark);
  Letters(b, "RALO", 52, 30, 9, vcl::clWhite);
  Letters(b, "STARTER", 264, 96, 2, vcl::RGB(250, 230, 140));
  b.Ellipse(300, 28, 350, 78, vcl::RGB(250, 230, 140), vcl::RGB(230, 90, 60));
  return b;
}

TConfFm::TConfFm(vcl::Component* owner) : vcl::Form(owner, "TConfFm") {
  Name = "ConfFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 411, 472);
  KeyPreview = true;
  // Addresses of the members, so the loop can assign them; the order must match kImageModule.
  vcl::Image** images[5] = {&Image1, &Image2, &Image3, &Image4, &Image5};
  for (int i = 0; i < 5; ++i) {
    auto* img = vcl::Make<vcl::Image>(this, this, "Image" + std::to_string(i + 1), 6, i == 4 ? 7 : 6, 400, 150);
    img->AutoSize = true;
    img->SetVisible(false);
    *images[i] = img;
  }
  Label1 = new vcl::Label(this);
  Label1->Name = "Label1";
  Label1->SetParent(this);
  // Switched off before the bounds and the caption, so the text wraps inside the fixed box instead
  // of resizing it.
  Label1->SetAutoSize(false);
  Label1->SetBounds(6, 161, 399, 73);
  Label1->SetAlignment(vcl::TextAlign::Center);
  Label1->SetWordWrap(true);
  Label1->SetCaption("Label1");

  eaRegLB = vcl::Make<vcl::ListBox>(this, this, "eaRegLB", 6, 355, 399, 79);
  eaRegLB->ItemHeight = 13;

  HelpButton = vcl::Make<vcl::Button>(this, this, "HelpButton", 10, 441, 75, 25);
  HelpButton->SetCaption("Help");
  HelpButton->OnClick = [this](vcl::Component& s) { HelpButtonClick(s); };

  Button1 = vcl::Make<vcl::Button>(this, this, "Button1", 330, 441, 75, 25);
  Button1->SetCaption("OK");
  // A modal result on the button ends ShowModal, so no click handler is needed.
  Button1->ModalResult = vcl::mrOk;

  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnKeyPress = [this](vcl::Component& s, char16_t& k) { FormKeyPress(s, k); };
  DoCreate();
}

void TConfFm::FormCreate(vcl::Component&) {
  SetupToolWindow(*this);
  vcl::Image* images[5] = {Image1, Image2, Image3, Image4, Image5};
  for (int i = 0; i < 5; ++i) {
    // The std::string makes this a comparison of text, not of pointers.
    bool mine = std::string(kImageModule[i]) == platform::ModuleCode;
    if (mine) images[i]->SetPicture(DrawBanner());
    images[i]->SetVisible(mine);
  }
  platform::FileVersionNumbers v;
  platform::FileVersionText(platform::ModuleFilePath(), v);
  Label1->SetCaption(std::string("Ralo\u2122 tools for sign makers and print shops: measure, price and "
                                 "prepare cutting.") +
                     "\r\rversion: " + std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." +
                     std::to_string(v.Release) + "." + std::to_string(v.Build));
  eaRegLB->SetTabWidth(80);
  for (const char* line : kContactLines) eaRegLB->AddItem(line);
}

void TConfFm::FormKeyPress(vcl::Component&, char16_t& key) { CloseOnEscape(*this, key); }

void TConfFm::HelpButtonClick(vcl::Component&) { ShowMessageBox(HelpAddress); }

void ShowAboutWindow() {
  auto form = std::make_unique<TConfFm>(nullptr);
  // FormCreate has already run, so the texts it set are the defaults for the language file.
  TranslateForm(*form);
  // ShowModal returns after the window has closed, so the unique_ptr can own the form.
  form->ShowModal();
}

}  // namespace ui
