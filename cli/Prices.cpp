/*
 * Runs one price command from start to end. ParseRequest turns the arguments into a Request, a
 * headless platform is made current, and the cost settings form is driven by clicks on its
 * toolbar, with a scripted answer waiting for the entry window. The checks of arguments, stored
 * prices and names come before the change and its save, so those refusals return 2 with the list
 * unwritten. The list command prints from the freshly built form and leaves early. Failed writes
 * are collected by the platform and turned into exit code 1 at the end.
 */
#include "Prices.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "QuotePricing.h"
#include "Session.h"
#include "peers/headless/ScriptedUser.h"
#include "peers/headless/HeadlessPlatform.h"
#include "peers/headless/User.h"
#include "tools/measure/CostAddForm.h"
#include "tools/measure/CostConfigForm.h"
#include "tools/measure/CostProcedures.h"
#include "ui/LanguageTables.h"
#include "ui/Text.h"
#include "ui/vcl/EventLoop.h"

namespace cli {

namespace {

// Prices beyond this are taken for a typing error; the window's field shows them in fixed notation.
constexpr double kLargestPrice = 1e12;

struct Request {
  std::string verb;  // list, add, set, remove
  bool material = true;
  std::string name;
  double price = 0;
  std::string priceText;  // the price as a user types it: fixed notation, the locale's separator
};

// The locale's reading wins where both would succeed, because the second attempt runs only when
// the first gives no value. With '.' as separator a second attempt would repeat the first, so it
// is skipped. Sign and range are left to ParseRequest.
std::optional<double> PriceArgument(const std::string& text, char sep) {
  // Both the locale's separator and "." are taken; a shell user may not think of the locale.
  std::optional<double> v = base::ParseFloat(text, sep);
  if (!v && sep != '.') v = base::ParseFloat(text, '.');
  return v;
}

std::string FixedText(double v, char sep) {
  // The fixed form of a finite double fits here: the largest has 309 digits, and the smallest need
  // about 326 characters after their long run of zeros. 1e12 comes out as 1000000000000, with no
  // exponent.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == '.') c = sep;
  return s;
}

// A name the price file can hold as a section and give back unchanged.
std::string NameProblem(const std::string& name) {
  // This test has to stay first, since front() further down is undefined on an empty string.
  if (name.empty()) return "is empty";
  if (ui::Trim(name) != name) return "begins or ends with white space, which the price file does not keep";
  if (name.front() == ';') return "begins with ';', which the price file reads as a comment";
  // Read as unsigned, so that the bytes of UTF-8 letters, 128 and up, are not negative numbers
  // that would pass for control characters.
  for (unsigned char c : name) {
    if (c < 32 || c == 127) return "holds a control character";
    if (c == '[' || c == ']') return "holds '[' or ']', which the price file uses around names";
  }
  return {};
}

// Returns true with r filled, or false with one reason in why. The caller must pass why empty,
// because the list branch takes its result from it. On false, r may be partly filled and is not to
// be used.
bool ParseRequest(const std::vector<std::string>& a, char sep, Request& r, std::string& why) {
  if (a.empty()) {
    why = "prices needs list, add, set or remove";
    return false;
  }
  r.verb = a[0];
  if (r.verb == "list") {
    if (a.size() != 1) why = "prices list takes no more arguments";
    return why.empty();
  }
  const bool withPrice = r.verb == "add" || r.verb == "set";
  if (!withPrice && r.verb != "remove") {
    why = "prices: unknown command '" + r.verb + "' (list, add, set or remove)";
    return false;
  }
  // The count includes the verb: "add material Steel 12.5" is 4 and "remove material Steel" is 3.
  // Once it matches, a[1] and a[2] exist, and so does a[3] where a price is wanted.
  const size_t want = withPrice ? 4 : 3;
  if (a.size() != want) {
    why = "prices " + r.verb + " takes " + (withPrice ? "material|service NAME PRICE" : "material|service NAME");
    return false;
  }
  if (a[1] != "material" && a[1] != "service") {
    why = "prices " + r.verb + ": the list is material or service, not '" + a[1] + "'";
    return false;
  }
  r.material = a[1] == "material";
  r.name = a[2];
  if (const std::string problem = NameProblem(r.name); !problem.empty()) {
    why = "prices " + r.verb + ": the name '" + r.name + "' " + problem;
    return false;
  }
  if (!withPrice) return true;
  const std::optional<double> v = PriceArgument(a[3], sep);
  // NaN has to be dropped here, because it compares false with everything and would pass both
  // range tests below.
  if (!v || !std::isfinite(*v)) {
    why = "prices " + r.verb + ": the price '" + a[3] + "' is not a number";
    return false;
  }
  if (*v < 0) {
    why = "prices " + r.verb + ": the price " + a[3] + " is negative";
    return false;
  }
  if (*v > kLargestPrice) {
    why = "prices " + r.verb + ": the price " + a[3] + " is larger than " + FixedText(kLargestPrice, sep);
    return false;
  }
  // Negative zero gets past the test above, as -0 < 0 is false, and FixedText would write it with
  // its sign.
  r.price = *v == 0 ? 0.0 : *v;  // -0 is 0
  r.priceText = FixedText(r.price, sep);
  return true;
}

// The row of the name; price-file names are told apart without regard to case, as the file does.
int RowOf(const vcl::ListView& list, const std::string& name) {
  // The first match wins and -1 means none. The result is a row index, which RunPrices hands to
  // SelectRow.
  const std::string key = ui::UpperCase(name);
  for (size_t i = 0; i < list.Items().size(); ++i)
    if (ui::UpperCase(list.Items()[i].Caption) == key) return static_cast<int>(i);
  return -1;
}

// Answers the entry window as a user does: the name (when given) and the price typed, then OK.
void AnswerEntry(headless::HeadlessPlatform& p, const std::string& name, const std::string& price) {
  // Both texts are captured by copy, so the script does not depend on the caller's strings when it
  // runs. The cast below is unchecked and holds because the script is registered under that form's
  // class name.
  p.Script("TCostAddFm", [name, price](vcl::Form& f) {
    auto& add = static_cast<tools::TCostAddFm&>(f);
    std::string why;
    // The set command passes an empty name, which leaves the field as the window filled it, so the
    // entry keeps its name.
    if (!name.empty()) headless::ApplySet(add, "Edit1", name, why);
    headless::ApplySet(add, "Edit2", price, why);
    headless::Click(*add.Button1);
  });
}

std::string UnitName(const tools::TCostConfigFm& c) { return c.ecUnits->ItemIndex() == 0 ? "m" : "inch"; }

void PrintLists(const tools::TCostConfigFm& c, bool json, std::ostream& out) {
  struct Kind {
    const char* name;
    const vcl::ListView* list;
  } kinds[] = {{"material", c.ecpM}, {"service", c.ecpC}};
  if (json) {
    nlohmann::json j = {{"unit", UnitName(c)}};
    for (const Kind& k : kinds) {
      nlohmann::json rows = nlohmann::json::array();
      for (const auto& item : k.list->Items()) {
        // The conditional makes a temporary string in either case, and the reference keeps it
        // alive until the end of the iteration.
        const std::string& shown = item.SubItems.empty() ? std::string() : item.SubItems[0];
        const std::optional<double> v = ui::ParseFloat(shown);
        // A price that does not parse is given as the text shown, so a reader of the JSON must
        // take a number or a string here.
        rows.push_back({{"name", item.Caption}, {"price", v ? nlohmann::json(*v) : nlohmann::json(shown)}});
      }
      j[k.name] = rows;
    }
    // The default handler throws on invalid UTF-8 in a name; this one puts U+FFFD in its place.
    // The indent of -1 keeps the output on one line.
    out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return;
  }
  for (const Kind& k : kinds) {
    out << k.name << " (price per " << UnitName(c) << "):\n";
    size_t width = 0;
    // The widest name sets the column, so the subtraction below cannot go under zero. With names
    // of 5 and 8 bytes the padding is 5 and 2 spaces, and both prices start in the same column.
    for (const auto& item : k.list->Items()) width = std::max(width, item.Caption.size());
    for (const auto& item : k.list->Items())
      out << "  " << item.Caption << std::string(width - item.Caption.size() + 2, ' ')
          << (item.SubItems.empty() ? "" : item.SubItems[0]) << "\n";
    // The two figures are the same rate, 1 per millimetre: 1000 for a metre and 25.4 for an inch.
    if (k.list->Items().empty())
      out << "  (none: the Cost tool prices with the entry \"New\" at "
          << ui::FormatGeneral(c.ecUnits->ItemIndex() == 0 ? 1000 : 25.4) << " per " << UnitName(c) << ")\n";
  }
}

}  // namespace

std::string PricesUsage() {
  return "Usage: ralo [--root DIR] [--decimal C] [--json] prices list\n"
         "       ralo [--root DIR] [--decimal C] prices add|set material|service NAME PRICE\n"
         "       ralo [--root DIR] prices remove material|service NAME\n"
         "\n"
         "Keeps the Cost tool's two price lists, as the cost settings window's Prices page does:\n"
         "  list    both lists: each entry's name and price in the settings' unit (per metre or\n"
         "          per inch; per square metre or square inch where the quantity is an area)\n"
         "  add     a new entry; NAME must not be in the list yet\n"
         "  set     a new price for the entry NAME\n"
         "  remove  the entry NAME\n"
         "PRICE is a number, not negative, with \".\" or the --decimal separator; the window keeps\n"
         "two decimals of it. Names are told apart without regard to case, as the price files do.\n"
         "The changed list is written whole into ini/AI/Cost/Sheet.ini (material) or Cut.ini\n"
         "(service) under --root. Exit codes: 0 done, 1 the list could not be written, 2 the\n"
         "command line is unusable (an unknown name, a bad or negative price); nothing is written.\n";
}

int RunPrices(const PricesOptions& o, std::ostream& out, std::ostream& err) {
  // A digit, sign, exponent letter or white space as separator would make a number ambiguous. The
  // length is counted in bytes, so a multi-byte UTF-8 character is refused too.
  if (!o.decimal.empty() && (o.decimal.size() != 1 || std::string_view("0123456789+-eE \t\r\n\f\v").find(o.decimal[0]) != std::string_view::npos)) {
    err << "ralo: --decimal takes one character that cannot be part of a number\n";
    return 2;
  }
  const char sep = o.decimal.empty() ? '.' : o.decimal[0];
  Request r;
  std::string why;
  if (!ParseRequest(o.args, sep, r, why)) {
    err << "ralo: " << why << " (see ralo prices --help)\n";
    return 2;
  }
  const std::string root = o.root.empty() ? DefaultRoot() : o.root;
  std::error_code ec;
  // The error of create_directories is not looked at, because the test below decides, and it also
  // catches a root that names a file. The list command creates no folder.
  if (r.verb != "list") std::filesystem::create_directories(root, ec);
  if (r.verb != "list" && !std::filesystem::is_directory(root, ec)) {
    err << "ralo: --root " << root << ": not a folder that can be used\n";
    return 2;
  }

  headless::HeadlessPlatform p(root);
  p.Separator = sep;
  // Declared after p, so it is destroyed first: the event loop is reset and the earlier platform
  // put back while p still exists. The earlier platform has to be noted before SetCurrent replaces
  // it.
  struct Unbind {
    platform::Platform* previous = platform::HasCurrent() ? &platform::Current() : nullptr;
    ~Unbind() {
      vcl::EventLoop::Instance().Reset();
      platform::SetCurrent(previous);
    }
  } unbind;
  platform::SetCurrent(&p);
  ui::LoadLanguageTables();
  // Modal windows nobody scripted (none are expected) are closed, never waited on.
  p.Answer = [](vcl::Form& f) {
    headless::ClickCloseBox(f);
    return true;
  };

  int rc = 0;
  {
    tools::TCostConfigFm c(nullptr);
    if (r.verb == "list") {
      PrintLists(c, o.json, out);
      return 0;
    }
    const char* path = r.material ? tools::CostSheetPath : tools::CostCutPath;
    // The save rewrites the whole list, so one stored price that cannot be read stops the command,
    // even when it belongs to another entry.
    if (const std::string bad = UnreadablePrice(path); !bad.empty()) {
      err << "ralo: prices " << r.verb << ": " << bad << " (give the file's separator with --decimal, or mend "
          << p.MapPath(path) << "); nothing written\n";
      return 2;
    }
    vcl::ListView& list = r.material ? *c.ecpM : *c.ecpC;
    vcl::ToolBar& bar = r.material ? *c.ToolBar1 : *c.ToolBar2;
    const char* kind = r.material ? "material" : "service";
    const int row = RowOf(list, r.name);
    const size_t before = list.Items().size();
    if (r.verb == "add") {
      if (row >= 0) {
        err << "ralo: prices add: the " << kind << " list already has " << list.Items()[static_cast<size_t>(row)].Caption
            << " (use prices set to change its price)\n";
        return 2;
      }
      AnswerEntry(p, r.name, r.priceText);
      headless::Click(*bar.Buttons(0));
      // The click returns no result, so one more row is the sign that the window took the entry.
      // If it was closed without OK, the count is unchanged and the save is not reached.
      if (list.Items().size() != before + 1) {
        err << "ralo: prices add: the entry window did not take " << r.name << "\n";
        return 1;
      }
    } else {
      if (row < 0) {
        err << "ralo: prices " << r.verb << ": the " << kind << " list has no entry " << r.name
            << " (see ralo prices list)\n";
        return 2;
      }
      // The edit and delete buttons work on the selected row, so the selection comes before the
      // click.
      headless::SelectRow(list, row);
      if (r.verb == "set") {
        AnswerEntry(p, "", r.priceText);
        headless::Click(*bar.Buttons(2));
      } else {
        headless::Click(*bar.Buttons(1));
        // The subtraction cannot wrap, because a row was found and before is therefore at least 1.
        // The set command has no such test, as it leaves the count alone.
        if (list.Items().size() != before - 1) {
          err << "ralo: prices remove: the window did not remove " << r.name << "\n";
          return 1;
        }
      }
    }
    c.SavePriceList(path, list);
  }
  if (!p.WriteFailures.empty()) {
    err << "ralo: could not write " << p.WriteFailures.front() << "; the list is as it was\n";
    rc = 1;
  }
  return rc;
}

}  // namespace cli
