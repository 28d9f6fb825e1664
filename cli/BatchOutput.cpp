/*
 * Renders measured rows as CSV, a terminal table or JSON, guards and writes the output files, and
 * draws the progress line. CSV and the table both go through BatchQuote, so they share columns and
 * totals, while JSON reads the rows directly. CheckOutputTargets is meant to run before measuring
 * and WriteOutputTarget after it, since rendering needs the finished rows.
 */
#include "BatchOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>

#include "BatchQuote.h"
#include "Json.h"
#include "base/TerminalText.h"
#include "base/Utf8.h"
#include "platform/headless/FileWrite.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string Value(const std::optional<double>& v) { return v ? JsonNumber(*v) : ""; }

// The file's name for a reader: the row's page after it when it has one.
std::string RowName(const BatchRow& r) { return r.page > 0 ? r.file + " #" + std::to_string(r.page) : r.file; }

// The loop variable is unsigned so that the shift gives an index from 0 to 15; the byte 0xE9
// becomes "e9".
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += kDigits[c >> 4], out += kDigits[c & 0xF];
  return out;
}

}  // namespace

std::string BatchCsv(const std::vector<BatchRow>& rows) { return QuotedBatchCsv(rows, false, '.'); }

std::string QuotedBatchCsv(const std::vector<BatchRow>& rows, bool quoted, char decimal) {
  return QuoteCsv(BatchQuote(rows, quoted), decimal);
}

// All cells are made into text first, header and totals included, because a column's width is
// known only when its longest cell is.
std::string BatchTable(const std::vector<BatchRow>& rows, bool quoted, char decimal) {
  const QuoteTable quote = BatchQuote(rows, quoted);
  std::vector<std::vector<std::string>> cells;
  cells.emplace_back();
  for (const QuoteColumn& c : quote.columns) cells.back().push_back(c.Header());
  auto add = [&](const std::vector<QuoteCell>& row) {
    cells.emplace_back();
    // Numbers are formatted with the separator; text may hold control characters from file names,
    // so it is escaped before it reaches the terminal.
    for (const QuoteCell& c : row) cells.back().push_back(c.number ? QuoteNumber(*c.number, decimal) : base::TerminalSafe(c.text));
  };
  // The quote's rows must match the batch's one to one and in order, as the page number is taken
  // from rows[k] and put into the first cell of the row just added.
  for (size_t k = 0; k < quote.rows.size(); ++k) {
    add(quote.rows[k]);
    // The page stands after the file's name, as the reader knows it.
    if (rows[k].page > 0) cells.back()[0] = base::TerminalSafe(RowName(rows[k]));
  }
  add(quote.Totals());
  // The header sets the number of columns, so no row may have more cells than it. Widths count
  // characters and not bytes, or names with accents would shift the columns after them.
  std::vector<size_t> width(cells[0].size(), 0);
  for (auto& row : cells)
    for (size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], base::CharacterCount(row[i]));
  std::string text;
  for (auto& row : cells) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // Two blanks separate the columns: in a column 8 wide, a cell of 3 characters gets 7 blanks.
      // The last cell gets none.
      if (i + 1 < row.size()) line += std::string(width[i] - base::CharacterCount(row[i]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

std::string BatchJson(const std::vector<BatchRow>& rows) {
  Json a = Json::array();
  for (const BatchRow& r : rows) {
    Json j = Json::object();
    const std::string readable = base::ValidUtf8(r.file);
    j["file"] = readable;
    // The name's bytes, when U+FFFD stands for some of them in "file": two such names stay apart.
    if (readable != r.file) j["fileBytes"] = Hex(r.file);
    if (r.page > 0) j["page"] = r.page;
    // A figure that was not measured is written as null, so every object has the same figure keys.
    for (const BatchColumn& c : BatchColumns()) j[c.json] = r.*c.value ? Json(*(r.*c.value)) : Json(nullptr);
    if (!r.materialUnit.empty()) j["materialUnit"] = r.materialUnit;
    if (!r.serviceUnit.empty()) j["serviceUnit"] = r.serviceUnit;
    // The quote's choices: the figures are those of all copies.
    j["copies"] = r.copies;
    if (!r.material.empty()) j["material"] = base::ValidUtf8(r.material);
    if (!r.service.empty()) j["service"] = base::ValidUtf8(r.service);
    j["error"] = r.error.empty() ? Json(nullptr) : Json(r.error);
    a.push_back(std::move(j));
  }
  return DumpJson(a) + "\n";
}

// Stops at the first target that cannot be used and gives its reason. Nothing is created or opened
// here.
bool CheckOutputTargets(const std::vector<OutputTarget>& targets, const std::vector<std::string>& inputs,
                        std::string& why) {
  // The inputs by device and inode, so a link or another spelling of a name is the same file.
  std::set<std::pair<dev_t, ino_t>> read;
  // An input that cannot be examined is left out of the set; its missing file gets an error row
  // later and does not stop the batch.
  for (const std::string& in : inputs)
    if (struct stat st{}; ::stat(in.c_str(), &st) == 0) read.insert({st.st_dev, st.st_ino});
  std::set<std::string> written;
  for (const OutputTarget& t : targets) {
    const std::string name = t.option + " " + t.path;
    if (t.path.empty()) {
      why = t.option + " needs a file name";
      return false;
    }
    // The checks look at the resolved path, so a link is judged by the file it leads to; an empty
    // result is reported as a loop of links.
    const std::string final = headless::FinalTarget(t.path);
    if (final.empty()) {
      why = name + ": cannot be written (" + std::strerror(ELOOP) + ")";
      return false;
    }
    struct stat st{};
    if (::stat(final.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) {
        why = name + ": is a folder";
        return false;
      }
      if (read.count({st.st_dev, st.st_ino})) {
        why = name + ": is one of the documents measured; it would be overwritten";
        return false;
      }
      // An existing file is entered as "device:inode", which catches two names for one file. A
      // file yet to be created has no inode and is entered by its normalized absolute path, so
      // "out.csv" and "./out.csv" collide. The two kinds of key cannot be confused, since an
      // absolute path starts with a slash.
      if (!written.insert(std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino)).second) {
        why = name + ": is written by another option too";
        return false;
      }
      if (!S_ISREG(st.st_mode)) continue;  // a device or a FIFO is written in place
    } else if (!written.insert(fs::absolute(final).lexically_normal().string()).second) {
      why = name + ": is written by another option too";
      return false;
    }
    // A regular file is written beside itself and renamed: its folder must take a new file.
    const fs::path dir = fs::path(final).has_parent_path() ? fs::path(final).parent_path() : fs::path(".");
    struct stat d{};
    if (::stat(dir.c_str(), &d) != 0 || !S_ISDIR(d.st_mode)) {
      why = name + ": cannot be written (no folder " + dir.string() + ")";
      return false;
    }
    // Adding a name to a folder needs both the write and the search permission on it.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
      why = name + ": cannot be written (" + std::strerror(errno) + ")";
      return false;
    }
  }
  return true;
}

// The bytes are rendered in full before the writer is called, so a render that throws leaves the
// file as it was. The exception passes through to the caller.
bool WriteOutputTarget(const OutputTarget& target, const std::vector<BatchRow>& rows, std::string& why) {
  if (headless::WriteWholeFile(target.path, target.render(rows))) return true;
  why = target.option + " " + target.path + ": cannot be written (" + std::strerror(errno) + ")";
  return false;
}

namespace {
// The steady clock keeps the elapsed seconds right when the system time is changed during a batch.
long NowMs() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
}
}  // namespace

BatchProgress::BatchProgress(std::ostream& err, size_t total, bool on)
    : err_(err), total_(total), on_(on), startMs_(NowMs()) {}

// Redraws the same line with a carriage return and no line feed; does nothing when progress is
// off.
void BatchProgress::Show(size_t done, const std::string& current) {
  if (!on_) return;
  std::string line = "[" + std::to_string(done) + "/" + std::to_string(total_) + "] " +
                     std::to_string((NowMs() - startMs_) / 1000) + " s  " + base::TerminalSafe(current);
  // A line of more than 78 characters keeps its first 75 and ends in three dots, so it does not
  // wrap, which a carriage return could not undo.
  if (base::CharacterCount(line) > kWidth) line = std::string(base::FirstCharacters(line, kWidth - 3)) + "...";
  const size_t chars = base::CharacterCount(line);
  // Blanks cover the rest of a longer line before: after 60 characters, a line of 45 is followed
  // by 15 blanks.
  err_ << "\r" << line << std::string(shown_ > chars ? shown_ - chars : 0, ' ') << std::flush;
  shown_ = chars;
}

// Blanks out the line and returns to its start, so that what follows begins on an empty line. With
// nothing shown, it writes nothing, so a second call is harmless.
void BatchProgress::Clear() {
  if (on_ && shown_) err_ << "\r" << std::string(shown_, ' ') << "\r" << std::flush;
  shown_ = 0;
}

}  // namespace cli
