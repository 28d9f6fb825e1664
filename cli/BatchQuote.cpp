/*
 * Turns a CSV jobs list into priced jobs and measured rows into a quote table. ReadJobList parses
 * the text into records and fills each job from its cells, falling back on the caller's default
 * choice. ResolveChoices then checks the chosen names against the price lists and rewrites them as
 * the lists spell them. Both stop at the first problem and put its reason in `why`. BatchQuote
 * multiplies nothing itself, so ApplyCopies has to run on the rows before it. The price lists are
 * read through a platform that PriceFiles makes current for the length of one call.
 */
#include "BatchQuote.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "peers/headless/HeadlessPlatform.h"
#include "platform/Platform.h"
#include "tools/measure/CostProcedures.h"
#include "ui/Text.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

constexpr int kMostCopies = 1000000;

// The records of a CSV text: cells split at the separator outside quotes, "" for a quote.
std::vector<std::vector<std::string>> CsvRecords(const std::string& text, char sep) {
  // Starts with one record of one empty cell, and later records start the same way, so
  // back().back() below is valid even for empty text.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    auto& cell = records.back().back();
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') cell += '"', ++i;
      else if (c == '"') quoted = false;
      else cell += c;
    } else if (c == '"') {
      // A quote opens a quoted stretch in which separators and line ends are plain text: "a ""b"",
      // c" in quotes gives the single cell a "b", c.
      quoted = true;
    } else if (c == sep) {
      records.back().emplace_back();
    } else if (c == '\r' || c == '\n') {
      // CR LF counts as one line end; without this skip each such line would be followed by an
      // empty record and the line numbers in the reasons would double.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      records.emplace_back(1);
    } else {
      cell += c;
    }
  }
  // Text that ends with a line end leaves a last record with one empty cell, which ReadJobList
  // skips as blank.
  return records;
}

// The platform the price files are read through: the headless one on the root, for as long as
// this lives.
class PriceFiles {
 public:
  explicit PriceFiles(const std::string& root, char decimal = '.') : platform_(root) {
    platform_.Separator = decimal;
    if (platform::HasCurrent()) previous_ = &platform::Current();
    platform::SetCurrent(&platform_);
  }
  // Runs before platform_ is destroyed, so the current platform never points at a dead object.
  // With no platform set before, previous_ is null and the current one goes back to null.
  ~PriceFiles() { platform::SetCurrent(previous_); }

 private:
  headless::HeadlessPlatform platform_;
  platform::Platform* previous_ = nullptr;
};

// The first unit that a row has: a row with an error carries none, so the first row alone may not
// tell. Empty when no row has one.
std::string UnitOf(const std::vector<BatchRow>& rows, std::string BatchRow::*unit) {
  for (const BatchRow& r : rows)
    if (!(r.*unit).empty()) return r.*unit;
  return {};
}

}  // namespace

// Jobs are appended as their lines are read, so after a false return `jobs` may already hold those
// of the lines before the bad one.
bool ReadJobList(const std::string& path, const PriceChoice& defaults, std::vector<BatchJob>& jobs, std::string& why) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    why = "--list " + path + ": not a file that can be read";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    why = "--list " + path + ": cannot be read";
    return false;
  }
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // a spreadsheet's byte-order mark
  const std::string first = text.substr(0, text.find_first_of("\r\n"));
  // The first line decides for the whole text: "file;copies" splits at ";", while
  // "file;copies,material" splits at ",", as does a line with neither.
  const char sep = first.find(';') != std::string::npos && first.find(',') == std::string::npos ? ';' : ',';
  auto records = CsvRecords(text, sep);
  // The columns: named by a header line, else file, copies, material, service.
  int column[4] = {0, 1, 2, 3};
  const char* names[4] = {"file", "copies", "material", "service"};
  size_t start = 0;
  const bool header = !records.empty() && std::any_of(records[0].begin(), records[0].end(), [](const std::string& c) {
    return ui::EqualsNoCase(ui::Trim(c), "file");
  });
  if (header) {
    // With a header the default positions no longer hold: "material,file" gives the columns 1, -1,
    // 0, -1, and a column of -1 reads as an empty cell, so copies and service take the defaults.
    for (int& c : column) c = -1;
    for (size_t i = 0; i < records[0].size(); ++i)
      for (int k = 0; k < 4; ++k)
        if (ui::EqualsNoCase(ui::Trim(records[0][i]), names[k])) column[k] = static_cast<int>(i);
    start = 1;
  }
  const fs::path folder = fs::path(path).parent_path();
  for (size_t r = start; r < records.size(); ++r) {
    const auto& cells = records[r];
    // A record shorter than the column's position also reads as an empty cell, so trailing cells
    // may be left out.
    auto cell = [&](int k) { return column[k] >= 0 && static_cast<size_t>(column[k]) < cells.size() ? ui::Trim(cells[static_cast<size_t>(column[k])]) : std::string(); };
    const std::string where = "--list " + path + " line " + std::to_string(r + 1) + ": ";
    bool blank = true;
    for (const std::string& c : cells) blank = blank && ui::Trim(c).empty();
    if (blank) continue;
    BatchJob job;
    job.choice = defaults;
    const std::string file = cell(0);
    if (file.empty()) {
      why = where + "no file";
      return false;
    }
    // With the list at jobs/list.csv, a.svg becomes jobs/a.svg. A list named without a folder
    // leaves the file as written, relative to the working directory.
    job.path = fs::path(file).is_absolute() || folder.empty() ? file : (folder / file).string();
    if (const std::string copies = cell(1); !copies.empty()) {
      int n = 0;
      const auto res = std::from_chars(copies.data(), copies.data() + copies.size(), n);
      // The number must use up the whole cell: "12x" and "3.5" stop early, and a value too large
      // for int sets ec.
      if (res.ec != std::errc() || res.ptr != copies.data() + copies.size() || n < 1 || n > kMostCopies) {
        why = where + "copies takes a whole number from 1 to " + std::to_string(kMostCopies) + ", not '" + copies + "'";
        return false;
      }
      job.choice.copies = n;
    }
    if (const std::string m = cell(2); !m.empty()) job.choice.material = m;
    if (const std::string s = cell(3); !s.empty()) job.choice.service = s;
    jobs.push_back(std::move(job));
  }
  return true;
}

bool ResolveChoices(const std::string& root, char decimal, std::vector<PriceChoice>& choices, std::string& why) {
  PriceFiles files(root, decimal);
  // Prices are checked before any name, so a wrong decimal separator is reported even when no
  // entry was chosen.
  for (const char* path : {tools::CostSheetPath, tools::CostCutPath})
    if (std::string bad = UnreadablePrice(path); !bad.empty()) {
      why = bad + " (give the separator the price files are written with as --decimal)";
      return false;
    }
  const std::vector<std::string> materials = MaterialEntries(), services = ServiceEntries();
  // Names are replaced in place, and an empty name stays empty. On a false return the choices
  // before the failing one are already rewritten.
  for (PriceChoice& c : choices) {
    for (auto [name, entries, kind] : {std::tuple{&c.material, &materials, "material"}, std::tuple{&c.service, &services, "service"}}) {
      if (name->empty()) continue;
      const int i = EntryIndex(*entries, *name);
      if (i < 0) {
        why = std::string("the ") + kind + " list has no entry " + *name + " (see ralo prices list)";
        return false;
      }
      *name = (*entries)[static_cast<size_t>(i)];
    }
  }
  return true;
}

std::pair<std::string, std::string> FirstEntries(const std::string& root) {
  PriceFiles files(root);
  const std::vector<std::string> materials = MaterialEntries(), services = ServiceEntries();
  // An empty list prices with the entry "New".
  return {materials.empty() ? "New" : materials[0], services.empty() ? "New" : services[0]};
}

// Multiplies in place, so it may run only once per row: a length of 12.5 with 4 copies becomes 50,
// and a second call would make it 200. The counts of shapes and not curves stay those of one copy,
// and a figure without a value stays without one.
void ApplyCopies(BatchRow& row, int copies) {
  row.copies = copies;
  if (copies == 1) return;
  for (std::optional<double> BatchRow::*f : {&BatchRow::length, &BatchRow::area, &BatchRow::materialQuantity,
                                             &BatchRow::materialCost, &BatchRow::serviceQuantity,
                                             &BatchRow::serviceCost, &BatchRow::totalCost})
    if (row.*f) row.*f = *(row.*f) * copies;
}

QuoteTable BatchQuote(const std::vector<BatchRow>& rows, bool quoted) {
  QuoteTable t;
  // One row with a page is enough to give the whole table the page column; rows of page 0 then get
  // an empty cell there.
  const bool pages = std::any_of(rows.begin(), rows.end(), [](const BatchRow& r) { return r.page > 0; });
  t.columns.push_back({"file", "File", "", false});
  if (pages) t.columns.push_back({"page", "Page", "", false, 0});
  if (quoted) {
    t.columns.push_back({"copies", "Copies", "", true, 0});
    t.columns.push_back({"material", "Material", "", false});
    t.columns.push_back({"service", "Service", "", false});
  }
  const std::string materialUnit = UnitOf(rows, &BatchRow::materialUnit), serviceUnit = UnitOf(rows, &BatchRow::serviceUnit);
  // Pairs each heading with the row member it shows. The header and the cells are both made by
  // walking this table, which keeps them in the same order.
  const struct {
    QuoteColumn column;
    std::optional<double> BatchRow::*value;
  } figures[] = {
      {{"shapes", "Shapes", "", true, 0}, &BatchRow::shapes},
      {{"not_curves", "Not curves", "", true, 0}, &BatchRow::notCurves},
      {{"length", "Length", "mm", true, 2}, &BatchRow::length},
      {{"area", "Net area", "mm2", true, 2}, &BatchRow::area},
      {{"material_quantity", "Material", materialUnit, true, 3}, &BatchRow::materialQuantity},
      {{"material_cost", "Material cost", "", true, 2}, &BatchRow::materialCost},
      {{"service_quantity", "Service", serviceUnit, true, 3}, &BatchRow::serviceQuantity},
      {{"service_cost", "Service cost", "", true, 2}, &BatchRow::serviceCost},
      {{"total_cost", "Total cost", "", true, 2}, &BatchRow::totalCost},
  };
  for (const auto& f : figures) t.columns.push_back(f.column);
  t.columns.push_back({"error", "Error", "", false});
  size_t failed = 0;
  for (const BatchRow& r : rows) {
    // Cells are pushed in the order of the columns above, under the same `pages` and `quoted`
    // conditions; a column added there needs its cell here.
    std::vector<QuoteCell> cells;
    cells.push_back({{}, r.file});
    if (pages) cells.push_back(r.page > 0 ? QuoteCell{static_cast<double>(r.page), ""} : QuoteCell{});
    if (quoted) {
      // A job that was not measured is in no total, its copies neither.
      cells.push_back(r.Measured() ? QuoteCell{static_cast<double>(r.copies), ""} : QuoteCell{});
      cells.push_back({{}, r.material});
      cells.push_back({{}, r.service});
    }
    for (const auto& f : figures) cells.push_back({r.*f.value, ""});
    cells.push_back({{}, r.error});
    t.rows.push_back(std::move(cells));
    // Pushed even when empty, so that pictures and rows share their index.
    t.pictures.push_back(r.picture);
    if (!r.Measured()) ++failed;
  }
  if (failed) t.totalsNote = std::to_string(failed) + (failed == 1 ? " file" : " files") + " not measured, not in the totals";
  return t;
}

}  // namespace cli
