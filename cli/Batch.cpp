#include "Batch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <thread>

#include "Automation.h"
#include "Json.h"
#include "Session.h"
#include "SvgImport.h"
#include "entry/ToolRegistry.h"
#include "illustrator/GeometryModel.h"
#include "illustrator/Session.h"
#include "peers/headless/HeadlessPlatform.h"
#include "peers/headless/User.h"
#include "tools/measure/CostForm.h"
#include "tools/measure/LengthForm.h"
#include "tools/measure/ScaleForm.h"
#include "ui/LanguageTables.h"
#include "ui/Units.h"
#include "ui/vcl/EventLoop.h"

extern char** environ;

namespace cli {

namespace fs = std::filesystem;

namespace {

// The columns of a row after the file name, with the names the outputs use.
struct Column {
  const char* csv;
  const char* json;
  std::optional<double> BatchRow::*value;
};
constexpr Column kColumns[] = {
    {"shapes", "shapes", &BatchRow::shapes},
    {"not_curves", "notCurves", &BatchRow::notCurves},
    {"length_mm", "length", &BatchRow::length},
    {"area_mm2", "area", &BatchRow::area},
    {"material_quantity", "materialQuantity", &BatchRow::materialQuantity},
    {"material_cost", "materialCost", &BatchRow::materialCost},
    {"service_quantity", "serviceQuantity", &BatchRow::serviceQuantity},
    {"service_cost", "serviceCost", &BatchRow::serviceCost},
    {"total_cost", "totalCost", &BatchRow::totalCost},
};

bool MeasurableName(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".svg" || ext == ".svgz";
}

// ---- the worker ----

// A window with a progress bar closes itself; anything else (the message boxes) is dismissed.
bool AnswerQuietly(vcl::Form& f) {
  for (int i = 0; i < f.ComponentCount(); ++i)
    if (dynamic_cast<vcl::ProgressBar*>(f.Components(i))) return false;
  headless::ClickCloseBox(f);
  return true;
}

template <typename T>
T* OpenWindow() {
  for (vcl::Form* f : vcl::AllForms())
    if (auto* w = dynamic_cast<T*>(f); w && w->Visible()) return w;
  return nullptr;
}

void CloseAllWindows() {
  auto& alive = vcl::AllForms();
  for (vcl::Form* f : std::vector<vcl::Form*>(alive.begin(), alive.end())) delete f;
  vcl::EventLoop::Instance().Reset();
}

double Number(const std::string& text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// Runs the tool as the export does; false when it failed (the reason is in the crash log).
bool Start(const char* tool) {
  const entry::ToolEntry* t = entry::FindTool(std::string_view(tool));
  return t && entry::RunStarter(t->FunctionId);
}

void Measure(BatchRow& row, headless::HeadlessPlatform& p) {
  if (!Start("length")) {
    row.error = "the Length tool failed; the reason is in " + p.MapPath("c:\\Ralo\\log.txt");
    return;
  }
  // No window means the total was 0.
  const tools::TeLengthFm* length = OpenWindow<tools::TeLengthFm>();
  row.length = length ? length->RaloNumericEdit1->Value() : 0.0;
  CloseAllWindows();

  if (!Start("area")) {
    row.error = "the Area tool failed; the reason is in " + p.MapPath("c:\\Ralo\\log.txt");
    return;
  }
  // The figure the Area tool shows with square millimetres chosen.
  const tools::AreaSums sums = tools::SumAreas();
  row.area = illustrator::ShapeData.count == 0 ? 0.0 : ui::AreaToUnits(sums.Outer - sums.Inner, 0, 4);
  CloseAllWindows();

  if (!Start("cost")) {
    row.error = "the Cost tool failed; the reason is in " + p.MapPath("c:\\Ralo\\log.txt");
    return;
  }
  row.shapes = illustrator::ShapeData.count;
  row.notCurves = illustrator::ShapeData.NotCurves;
  row.materialQuantity = row.materialCost = row.serviceQuantity = row.serviceCost = row.totalCost = 0.0;
  if (tools::TeCostFm* cost = OpenWindow<tools::TeCostFm>()) {
    // The totals row with every column, also those the settings hide.
    std::fill(std::begin(cost->P.ShowColumn), std::end(cost->P.ShowColumn), true);
    tools::FillCostList(*cost);
    const auto& totals = cost->ListView1->Items().back().SubItems;  // columns 1 ... 9
    if (totals.size() == 9) {
      row.materialQuantity = Number(totals[1]);
      row.materialCost = Number(totals[3]);
      row.serviceQuantity = Number(totals[4]);
      row.serviceCost = Number(totals[7]);
      row.totalCost = Number(totals[8]);
    }
  }
  CloseAllWindows();
}

nlohmann::json RowToLibrary(const BatchRow& row) {
  nlohmann::json j = nlohmann::json::object();
  for (const Column& c : kColumns)
    if (const auto& v = row.*c.value) j[c.json] = *v;
  j["error"] = row.error;
  return j;
}

// ---- the parent ----

std::string Seconds(double s) { return JsonNumber(s); }

// What a worker that gave no row died of.
std::string WorkerFailure(int status, const std::string& stderrText) {
  std::string first = stderrText.substr(0, stderrText.find('\n'));
  if (first.rfind("ralo: ", 0) == 0) first = first.substr(6);
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const char* name = strsignal(sig);
    return "the worker crashed (signal " + std::to_string(sig) + (name ? std::string(", ") + name : "") + ")";
  }
  if (!first.empty()) return first;
  return "the worker gave no result (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
}

bool ReadRow(const std::string& text, BatchRow& row) {
  const size_t start = text.rfind('{');
  if (start == std::string::npos) return false;
  const nlohmann::json j = nlohmann::json::parse(text.substr(start), nullptr, false);
  if (!j.is_object()) return false;
  for (const Column& c : kColumns)
    if (auto it = j.find(c.json); it != j.end() && it->is_number()) row.*c.value = it->get<double>();
  if (auto it = j.find("error"); it != j.end() && it->is_string()) row.error = it->get<std::string>();
  return true;
}

struct Worker {
  pid_t pid = -1;
  int out = -1, err = -1;
  size_t index = 0;
  std::string outText, errText;
  std::chrono::steady_clock::time_point started;
};

void Drain(int& fd, std::string& into) {
  if (fd < 0) return;
  char buf[4096];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      // A worker's output is one short row; a runaway one is not kept without bound.
      if (into.size() < (1u << 20)) into.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      ::close(fd);
      fd = -1;
    }
    return;  // EAGAIN: nothing more for now
  }
}

bool Launch(Worker& w, const BatchOptions& o, const std::string& file, std::string& why) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    why = std::string("cannot start a worker: ") + std::strerror(errno);
    return false;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    why = std::string("cannot start a worker: ") + std::strerror(errno);
    ::close(out[0]), ::close(out[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // NAME=VALUE in one argument, so that a file or folder whose name starts with "-" stays a value.
  std::vector<std::string> args = {o.self, "--root=" + o.root, "--batch-worker=" + file};
  if (!o.fault.empty()) args.push_back("--batch-fault=" + o.fault);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = ::posix_spawn(&w.pid, o.self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]), ::close(err[1]);
  if (rc != 0) {
    ::close(out[0]), ::close(err[0]);
    why = "cannot start a worker (" + o.self + "): " + std::strerror(rc);
    return false;
  }
  w.out = out[0], w.err = err[0];
  ::fcntl(w.out, F_SETFL, O_NONBLOCK);
  ::fcntl(w.err, F_SETFL, O_NONBLOCK);
  w.started = std::chrono::steady_clock::now();
  return true;
}

// The progress line on a terminal: files done of total, the current file, the time so far.
class Progress {
 public:
  Progress(std::ostream& err, size_t total, bool on) : err_(err), total_(total), on_(on) {}
  void Show(size_t done, const std::string& current) {
    if (!on_) return;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::string line = "[" + std::to_string(done) + "/" + std::to_string(total_) + "] " +
                       std::to_string(static_cast<long>(s)) + " s  " + current;
    if (line.size() > 78) line = line.substr(0, 75) + "...";
    err_ << "\r" << line << std::string(width_ > line.size() ? width_ - line.size() : 0, ' ') << std::flush;
    width_ = line.size();
  }
  void Clear() {
    if (on_ && width_) err_ << "\r" << std::string(width_, ' ') << "\r" << std::flush;
    width_ = 0;
  }

 private:
  std::ostream& err_;
  size_t total_;
  bool on_;
  size_t width_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::vector<BatchRow> MeasureAll(const std::vector<std::string>& files, const BatchOptions& o, std::ostream& err) {
  std::vector<BatchRow> rows(files.size());
  for (size_t i = 0; i < files.size(); ++i) rows[i].file = files[i];
  const size_t jobs = static_cast<size_t>(std::max(1, o.jobs));
  const auto limit = std::chrono::duration<double>(o.timeout);
  Progress progress(err, files.size(), o.progress);
  std::vector<Worker> running;
  size_t next = 0, done = 0;
  auto finish = [&](Worker& w, int status, bool timedOut) {
    BatchRow& row = rows[w.index];
    if (timedOut) {
      row.error = "the worker took longer than " + Seconds(o.timeout) + " s and was stopped";
    } else if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0 && ReadRow(w.outText, row))) {
      row.error = WorkerFailure(status, w.errText);
    }
    if (!row.error.empty()) {
      for (const Column& c : kColumns) row.*c.value = std::nullopt;
    }
    if (w.out >= 0) ::close(w.out);
    if (w.err >= 0) ::close(w.err);
    ++done;
  };
  progress.Show(0, files.empty() ? "" : files[0]);
  while (next < files.size() || !running.empty()) {
    while (running.size() < jobs && next < files.size()) {
      Worker w;
      w.index = next++;
      std::string why;
      if (Launch(w, o, files[w.index], why)) {
        running.push_back(std::move(w));
      } else {
        rows[w.index].error = why;
        ++done;
      }
    }
    std::vector<pollfd> fds;
    for (auto& w : running) {
      if (w.out >= 0) fds.push_back({w.out, POLLIN, 0});
      if (w.err >= 0) fds.push_back({w.err, POLLIN, 0});
    }
    if (!fds.empty()) {
      ::poll(fds.data(), fds.size(), 50);
    } else if (!running.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // pipes closed, exit not yet reaped
    }
    for (auto it = running.begin(); it != running.end();) {
      Worker& w = *it;
      Drain(w.out, w.outText);
      Drain(w.err, w.errText);
      int status = 0;
      pid_t r = ::waitpid(w.pid, &status, WNOHANG);
      bool timedOut = false;
      if (r == 0 && std::chrono::steady_clock::now() - w.started > limit) {
        ::kill(w.pid, SIGKILL);
        r = ::waitpid(w.pid, &status, 0);
        timedOut = true;
      }
      if (r == 0) {
        ++it;
        continue;
      }
      if (!timedOut) {
        Drain(w.out, w.outText);
        Drain(w.err, w.errText);
      }
      finish(w, status, timedOut);
      it = running.erase(it);
      progress.Show(done, running.empty() ? (next < files.size() ? files[next] : "") : files[running.front().index]);
    }
  }
  progress.Clear();
  return rows;
}

std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string Value(const std::optional<double>& v) { return v ? JsonNumber(*v) : ""; }

// Writes the text beside the target and renames it into place, so a reader never sees half a file
// and a failed write leaves the old file as it was.
bool WriteReplacing(const std::string& target, const std::string& text, std::string& why) {
  const fs::path path(target);
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string temp = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    why = target + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const bool ok = written == text.size() && ::fsync(fd) == 0;
  const int saved = errno;
  // mkstemp makes the file private; give it the mode a new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  if (::close(fd) != 0 || !ok || ::rename(temp.c_str(), target.c_str()) != 0) {
    why = target + ": cannot be written (" + std::strerror(ok ? errno : saved) + ")";
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> BatchFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  for (const std::string& p : paths) {
    std::error_code ec;
    if (!fs::is_directory(p, ec)) {
      files.push_back(p);  // a file named is measured whatever its name; a missing one gets its error row
      continue;
    }
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(p, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec) && MeasurableName(it->path())) found.push_back(it->path().string());
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

int MeasureDocument(const std::string& root, const std::string& file, const std::string& fault, std::ostream& out) {
  const std::string name = fs::path(file).filename().string();
  if (fault == "crash:" + name) std::abort();
  if (fault == "hang:" + name)
    while (true) ::pause();

  BatchRow row;
  row.file = file;
  host::Editor editor;
  std::string why;
  editor.document = host::svg::LoadSvg(file, why);
  if (editor.document && !host::svg::Select(*editor.document, "all", why)) editor.document.reset();
  if (!editor.document) {
    row.error = why;
  } else {
    host::EditorFactory factory(editor);
    illustrator::SetApplicationFactory(&factory);
    illustrator::ResetSession();
    headless::HeadlessPlatform p(root);
    platform::SetCurrent(&p);
    p.Answer = AnswerQuietly;
    ui::LoadLanguageTables();
    try {
      Measure(row, p);
    } catch (const std::exception& e) {
      row.error = std::string("measuring failed: ") + e.what();
    }
    CloseAllWindows();
    platform::SetCurrent(nullptr);
    illustrator::ResetSession();
    illustrator::SetApplicationFactory(nullptr);
  }
  out << RowToLibrary(row).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return 0;
}

std::string BatchCsv(const std::vector<BatchRow>& rows) {
  std::string text = "file";
  for (const Column& c : kColumns) text += std::string(",") + c.csv;
  text += ",error\r\n";
  for (const BatchRow& r : rows) {
    text += CsvField(r.file);
    for (const Column& c : kColumns) text += "," + Value(r.*c.value);
    text += "," + CsvField(r.error) + "\r\n";
  }
  return text;
}

std::string BatchTable(const std::vector<BatchRow>& rows) {
  std::vector<std::vector<std::string>> cells;
  cells.push_back({"file"});
  for (const Column& c : kColumns) cells.back().push_back(c.csv);
  cells.back().push_back("error");
  for (const BatchRow& r : rows) {
    cells.push_back({r.file});
    for (const Column& c : kColumns) cells.back().push_back(Value(r.*c.value));
    cells.back().push_back(r.error);
  }
  std::vector<size_t> width(cells[0].size(), 0);
  for (auto& row : cells)
    for (size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], row[i].size());
  std::string text;
  for (auto& row : cells) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) line += std::string(width[i] - row[i].size() + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

std::string BatchJson(const std::vector<BatchRow>& rows) {
  Json a = Json::MakeArray();
  for (const BatchRow& r : rows) {
    Json j = Json::MakeObject();
    j.Set("file", r.file);
    for (const Column& c : kColumns) j.Set(c.json, r.*c.value ? Json(*(r.*c.value)) : Json(nullptr));
    j.Set("error", r.error.empty() ? Json(nullptr) : Json(r.error));
    a.Push(std::move(j));
  }
  return a.Dump() + "\n";
}

int RunBatch(const BatchOptions& given, std::ostream& out, std::ostream& err) {
  BatchOptions o = given;
  if (o.paths.empty()) {
    err << "ralo: batch needs at least one file or folder\n";
    return 2;
  }
  if (o.jobs < 0) {
    err << "ralo: --jobs takes a positive number of files measured at once\n";
    return 2;
  }
  if (!(o.timeout > 0)) {
    err << "ralo: --timeout takes a positive number of seconds\n";
    return 2;
  }
  if (o.jobs == 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::error_code ec;
  if (o.root.empty()) o.root = DefaultRoot();
  if (o.self.empty()) o.self = fs::read_symlink("/proc/self/exe", ec).string();
  fs::create_directories(o.root, ec);
  if (!fs::is_directory(o.root, ec)) {
    err << "ralo: --root " << o.root << ": not a folder that can be used\n";
    return 2;
  }
  const std::vector<std::string> files = BatchFiles(o.paths);
  const std::vector<BatchRow> rows = MeasureAll(files, o, err);
  if (!o.csv.empty()) {
    std::string why;
    if (!WriteReplacing(o.csv, BatchCsv(rows), why)) {
      err << "ralo: --csv " << why << "\n";
      return 1;
    }
  } else {
    out << (o.json ? BatchJson(rows) : BatchTable(rows)) << std::flush;
  }
  const bool allMeasured = std::all_of(rows.begin(), rows.end(), [](const BatchRow& r) { return r.error.empty(); });
  return allMeasured ? 0 : 1;
}

}  // namespace cli
