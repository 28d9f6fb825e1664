#include "Session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#include "Automation.h"
#include "base/BuildInfo.h"
#include "Collect.h"
#include "Describe.h"
#include "OpenDocument.h"
#include "Proof.h"
#include "SvgImport.h"
#include "entry/Entry.h"
#include "entry/ToolRegistry.h"
#include "illustrator/Session.h"
#include "peers/headless/HeadlessPlatform.h"
#include "peers/headless/ScriptedUser.h"
#include "platform/headless/FileWrite.h"
#include "ui/LanguageTables.h"
#include "ui/Text.h"
#include "ui/vcl/EventLoop.h"

namespace cli {

namespace {

constexpr int kCollect = -1000;  // the CLI's own diagnostic tool

// What the exit code says: the tool did what was asked; it ended without doing it; the command
// line or the document is unusable.
constexpr int kDone = 0, kNotDone = 1, kUnusable = 2;

// Writes the document as --out names it, through the one file writer: a symbolic link is followed
// (the file it names is replaced, the link kept), a device or a FIFO is written in place.
bool SaveDocument(const host::Document& doc, const std::string& path, std::string& why) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    why = path + ": cannot be written (a folder)";
    return false;
  }
  return host::svg::SaveSvg(doc, path, why);
}

// A message by which a tool refuses to start its work: nothing was done.
bool IsRefusal(const std::string& message) {
  const auto& shape = ui::ProgressCaptions[ui::lang::kShapeMessages];
  const std::string* refusals[] = {&ui::Errors[ui::lang::kCreateDocument], &ui::Errors[ui::lang::kSelectObjects],
                                   &shape[ui::lang::kSelectOneShape], &shape[ui::lang::kSetMasterShape]};
  for (const std::string* text : refusals)
    if (!text->empty() && message == *text) return true;
  return message == "Select two shapes!";
}

// --out writes SVG: never over the document read when that is not SVG, and never under the name
// of a format it does not write. A reason it cannot, or empty.
std::string OutProblem(const Options& o) {
  std::string ext = std::filesystem::path(o.out).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".pdf" || ext == ".ai" || ext == ".dxf" || ext == ".eps" || ext == ".ps")
    return "--out writes SVG; name the file .svg or .svgz";
  host::DocumentFormat format;
  std::string ignored;
  if (o.doc.empty() || !host::FormatOfFile(o.doc, format, ignored) || format == host::DocumentFormat::Svg) return {};
  std::error_code ec;
  if (std::filesystem::equivalent(o.doc, o.out, ec)) return "is the document read; --out writes SVG, so name another file";
  return {};
}

// A reason the options cannot be used together, or empty.
std::string OptionProblem(const Options& o) {
  if (!o.decimal.empty() && o.decimal.size() != 1) return "--decimal takes one character, not '" + o.decimal + "'";
  // A separator that can be part of a number would change what is shown and what is read back.
  if (!o.decimal.empty() && std::string_view("0123456789+-eE \t\r\n\f\v").find(o.decimal[0]) != std::string_view::npos)
    return "--decimal cannot be a digit, a sign, an exponent letter or white space";
  if (o.failAt < 0) return "--fail-at takes the number of a call, from 1";
  if (o.select.empty()) return "--select takes all, none or a list of ids";
  for (const auto& r : o.reselects)
    if (r.select.empty()) return "--select takes all, none or a list of ids";
  for (const std::string& s : o.sets)
    if (s.find('=') == std::string::npos) return "--set " + s + ": expected NAME=VALUE";
  if (!o.out.empty() && o.doc.empty()) return "--out writes the document: it needs --doc";
  if (o.page < 1) return "--page takes a page number, from 1";
  if (o.page != 1 && o.doc.empty()) return "--page needs --doc";
  if (!o.out.empty()) {
    if (std::string why = OutProblem(o); !why.empty()) return "--out " + o.out + ": " + why;
  }
  for (const std::string* picture : {&o.png, &o.svgProof})
    if (!picture->empty()) {
      const auto id = ToolId(o.tool);
      if (!id || !ToolHasProof(*id) || o.doc.empty())
        return std::string(picture == &o.png ? "--png" : "--svg-proof") + " takes the length, area or cost tool on a --doc";
    }
  return {};
}

// The document the tool works on: the one named, with its selection, or an empty A4 page.
std::unique_ptr<host::Document> OpenDocument(const Options& o, std::string& why) {
  if (o.doc.empty()) return std::make_unique<host::Document>();
  // SVG, PDF or DXF, told by the file's content; what the writer needs of the file is kept only
  // when the document is to be written.
  auto doc = host::OpenDocument(o.doc, o.page, why, o.out.empty());
  if (doc && !host::svg::Select(*doc, o.select, why)) {
    why = "--select " + o.select + ": " + why;
    doc.reset();
  }
  return doc;
}

// The simulated editor serves the session for as long as this lives.
class EditorBinding {
 public:
  explicit EditorBinding(host::Editor& editor) : factory_(editor) {
    illustrator::SetApplicationFactory(&factory_);
    illustrator::ResetSession();
  }
  ~EditorBinding() {
    illustrator::ResetSession();
    illustrator::SetApplicationFactory(nullptr);
  }

 private:
  host::EditorFactory factory_;
};

// The presses in their order, with the selections given between them.
void ScriptUser(headless::ScriptedUser& user, const Options& o, host::Document& doc) {
  for (const std::string& s : o.sets) {
    const size_t eq = s.find('=');
    user.sets.emplace_back(s.substr(0, eq), s.substr(eq + 1));
  }
  auto select = [&doc](const std::string& which) {
    return headless::SelectStep(which, [&doc, which] {
      std::string why;
      return host::svg::Select(doc, which, why) ? std::string() : why;
    });
  };
  size_t r = 0;
  for (size_t i = 0; i < o.presses.size(); ++i) {
    for (; r < o.reselects.size() && o.reselects[r].before <= i; ++r) user.steps.push_back(select(o.reselects[r].select));
    user.steps.push_back(headless::PressStep(o.presses[i]));
  }
  for (; r < o.reselects.size(); ++r) user.steps.push_back(select(o.reselects[r].select));
  user.value = o.value;
  user.cancel = o.cancel;
}

// Text kept for later output, in a temporary file rather than in memory: a window of many rows
// that is gone before the run is printed costs no memory per row. Held in memory only when no
// temporary file can be made.
class KeptText {
 public:
  KeptText() = default;
  KeptText(const KeptText&) = delete;
  KeptText& operator=(const KeptText&) = delete;
  ~KeptText() {
    if (file_) std::fclose(file_);
  }

  // Writes the text `write` produces under `key`, replacing what the key held.
  void Put(uint64_t key, const std::function<void(std::ostream&)>& write) {
    if (!file_ && !inMemory_) {
      file_ = std::tmpfile();
      inMemory_ = file_ == nullptr;
    }
    if (inMemory_) {
      std::ostringstream text;
      write(text);
      memory_[key] = text.str();
      return;
    }
    std::fseek(file_, 0, SEEK_END);
    const long start = std::ftell(file_);
    FileBuf buf(file_);
    std::ostream out(&buf);
    write(out);
    out.flush();
    if (start < 0 || buf.failed) {  // the disk is full: what was written goes, the text is kept in memory
      std::ostringstream text;
      write(text);
      memory_[key] = text.str();
      spans_.erase(key);
      return;
    }
    spans_[key] = {start, buf.written};
    memory_.erase(key);
  }
  bool Has(uint64_t key) const { return spans_.count(key) || memory_.count(key); }
  // The text kept under `key`, copied to `out`.
  void Copy(uint64_t key, std::ostream& out) const {
    if (auto m = memory_.find(key); m != memory_.end()) {
      out << m->second;
      return;
    }
    auto it = spans_.find(key);
    if (it == spans_.end() || std::fseek(file_, it->second.first, SEEK_SET) != 0) return;
    char chunk[1 << 16];
    for (size_t left = it->second.second; left > 0;) {
      const size_t n = std::fread(chunk, 1, std::min(left, sizeof chunk), file_);
      if (n == 0) break;
      out.write(chunk, static_cast<std::streamsize>(n));
      left -= n;
    }
  }

 private:
  // An output buffer that writes through to the file and counts what it took.
  struct FileBuf : std::streambuf {
    explicit FileBuf(std::FILE* f) : file(f) {}
    int_type overflow(int_type c) override {
      if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
      const char ch = traits_type::to_char_type(c);
      return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      const size_t put = std::fwrite(s, 1, static_cast<size_t>(n), file);
      written += put;
      if (put != static_cast<size_t>(n)) failed = true;
      return static_cast<std::streamsize>(put);
    }
    int sync() override {
      if (std::fflush(file) != 0) failed = true;
      return failed ? -1 : 0;
    }
    std::FILE* file;
    size_t written = 0;
    bool failed = false;
  };

  std::FILE* file_ = nullptr;
  bool inMemory_ = false;
  std::map<uint64_t, std::pair<long, size_t>> spans_;
  std::map<uint64_t, std::string> memory_;
};

// The tool's windows as the user last saw them, in the order they were first shown; a window is
// told apart by its form's serial. A window still shown is written from the model when the run is
// printed; one that is gone keeps the text it was last seen with, in the output's format.
class WindowLog {
 public:
  WindowLog(headless::ScriptedUser& user, bool json) : user_(user), json_(json) {
    user.OnKeep = [this](const headless::ScriptedUser::Window& w, vcl::Form& f) {
      kept_.Put(w.serial, [this, &f](std::ostream& out) { Write(f, out); });
    };
  }
  ~WindowLog() { Stop(); }
  // Windows closed from now on are not kept.
  void Stop() { user_.OnKeep = nullptr; }

  void WriteJson(JsonStream& j, std::ostream& out) const {
    j.BeginArray(false);
    for (const auto& w : user_.Windows()) {
      if (ShownNow(w)) {
        WriteFormJson(*w.form.Get(), j);
      } else if (kept_.Has(w.serial)) {
        j.Raw({});  // the separator before the value; the kept text follows on the same stream
        kept_.Copy(w.serial, out);
      }
    }
    j.EndArray();
  }
  void WriteText(std::ostream& out) const {
    for (const auto& w : user_.Windows()) {
      if (ShownNow(w))
        WriteFormText(*w.form.Get(), out);
      else if (kept_.Has(w.serial))
        kept_.Copy(w.serial, out);
    }
  }

 private:
  static bool ShownNow(const headless::ScriptedUser::Window& w) { return vcl::IsLive(w.form) && w.form->Visible(); }
  // The window as the output writes it: a window object inside the run's "windows" array.
  void Write(const vcl::Form& f, std::ostream& out) const {
    if (json_) {
      JsonStream j(out, 2);
      WriteFormJson(f, j);
    } else {
      WriteFormText(f, out);
    }
  }

  headless::ScriptedUser& user_;
  bool json_;
  KeptText kept_;
};

// A progress bar on standard error while a long collection runs, when a person watches it.
class ProgressLine {
 public:
  ProgressLine(headless::HeadlessPlatform& p, std::ostream& err) : platform_(p), err_(err) {
    if (::isatty(2) != 1) return;
    p.OnSync = [this](vcl::Component& c, platform::Prop what) {
      auto* bar = dynamic_cast<vcl::ProgressBar*>(&c);
      if (!bar || what != platform::Prop::Position) return;
      const int filled = std::clamp(bar->Position() * 30 / std::max(1, bar->Max()), 0, 30);
      err_ << "\rcollecting [" << std::string(static_cast<size_t>(filled), '#')
           << std::string(static_cast<size_t>(30 - filled), ' ') << "] " << bar->Position() << "%" << std::flush;
      shown_ = true;
    };
  }
  ~ProgressLine() { Clear(); }
  void Clear() {
    platform_.OnSync = nullptr;
    if (shown_) err_ << "\r" << std::string(50, ' ') << "\r" << std::flush;
    shown_ = false;
  }

 private:
  headless::HeadlessPlatform& platform_;
  std::ostream& err_;
  bool shown_ = false;
};

// Starts the tool as the export does; false when a failure was caught. The CLI's own collect
// reports its failure in `why`.
bool StartTool(int id, std::string& why) {
  if (id != kCollect) return entry::RunStarter(id);
  try {
    RunCollect();
  } catch (const std::exception& e) {
    why = std::string("collect: ") + e.what();
  }
  return true;
}

void CloseEveryWindow() {
  auto& alive = vcl::AllForms();
  for (vcl::Form* f : std::vector<vcl::Form*>(alive.begin(), alive.end())) delete f;
  vcl::EventLoop::Instance().Reset();
}

// What the run showed besides its windows.
struct RunNotes {
  const std::vector<std::string>& messages;
  std::string clipboard;
  int automationCalls;
};

// The output, written as it is produced: the windows (or, for collect, the collection) and the
// messages, as one JSON object or as text.
void PrintRun(const Options& o, int id, const WindowLog& log, const RunNotes& notes, std::ostream& out) {
  if (!o.json) {
    if (id == kCollect) WriteCollectionText(illustrator::ShapeData, out);
    log.WriteText(out);
    WriteMessagesText(notes.messages, notes.clipboard, out);
    return;
  }
  JsonStream j(out);
  j.BeginObject();
  if (id == kCollect)
    WriteCollectionJson(illustrator::ShapeData, j);
  else
    log.WriteJson(j.Key("windows"), out);
  j.Key("messages").BeginArray(true);
  for (const std::string& m : notes.messages) j.String(m);
  j.EndArray();
  if (id != kCollect && !notes.clipboard.empty()) j.Key("clipboard").String(notes.clipboard);
  j.Key("automationCalls").Number(notes.automationCalls);
  j.EndObject();
  out << "\n";
}

// Whether a window of the tool has a component of that name: the windows its registry row lists
// (the further identifiers of a tool share its row's windows), made without being shown.
bool ToolHasComponent(int id, const std::string& name) {
  const entry::ToolEntry* tool = id == kCollect ? nullptr : entry::FindTool(static_cast<int32_t>(id));
  if (!tool) return false;
  for (const entry::ToolEntry& t : entry::Tools())
    if (t.Start == tool->Start)
      for (const entry::WindowEntry& w : t.Windows)
        if (const std::unique_ptr<vcl::Form> form = w.Make(); headless::FindByName(*form, name)) return true;
  return false;
}

// The first message by which the tool refused, or empty.
std::string Refusal(const std::vector<std::string>& messages) {
  for (const std::string& m : messages)
    if (IsRefusal(m)) return m;
  return {};
}

// How a tool's run ended, once its windows are gone.
struct Outcome {
  bool started;                            // the start routine returned without a caught failure
  std::string refusal;                     // the message by which the tool refused, or empty
  bool injected;                           // the --fail-at call was reached
  std::string stepFailure;                 // a --set or --press that could not be done
  std::vector<std::string> writeFailures;  // files the tool could not write
};

// The files the command line asked for: the document (--out) and the proof pictures. Returns
// why one could not be written, or empty.
std::string WriteOutputs(const Options& o, const host::Document& doc, const RunProof& proof) {
  std::string why;
  if (!o.out.empty() && !SaveDocument(doc, o.out, why)) return "--out " + why;
  if (!proof.why.empty()) return proof.why;
  for (const auto& [path, bytes] : {std::pair{o.png, proof.png}, std::pair{o.svgProof, proof.svg}})
    if (!path.empty() && !headless::WriteWholeFile(path, bytes))
      return path + ": cannot be written (" + std::strerror(errno) + ")";
  return {};
}

// The exit code of a run whose output is printed, with its reasons on `err`.
int Finish(const Options& o, const Outcome& r, const std::string& logPath, std::ostream& err) {
  // A file the run was asked to write (settings, a price list, a CSV) that could not be written
  // is a failure of the run, also when the tool said so in a message.
  if (!r.writeFailures.empty()) {
    err << "ralo: could not write " << r.writeFailures.front();
    if (r.writeFailures.size() > 1) err << " and " << r.writeFailures.size() - 1 << " other file(s)";
    err << "\n";
    return kNotDone;
  }
  if (!r.started) {
    err << "ralo: the tool failed; the reason is in " << logPath << "\n";
    return kNotDone;
  }
  // The tool ended without doing it: what it said, then what could not be done.
  if (!r.refusal.empty()) err << "ralo: " << r.refusal << "\n";
  if (!r.stepFailure.empty() && r.refusal.empty() && r.injected)
    err << "ralo: automation call " << o.failAt << " failed (--fail-at)\n";
  if (!r.stepFailure.empty()) err << "ralo: " << r.stepFailure << "\n";
  return r.refusal.empty() && r.stepFailure.empty() ? kDone : kNotDone;
}

}  // namespace

std::optional<int> ToolId(const std::string& tool) {
  if (tool == "collect") return kCollect;
  if (const entry::ToolEntry* t = entry::FindTool(std::string_view(tool))) return t->FunctionId;
  if (auto n = ui::ParseInt(tool); n && entry::FindTool(static_cast<int32_t>(*n))) return *n;
  return std::nullopt;
}

std::string DefaultRoot() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/Ralo";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/Ralo";
  return "Ralo";
}

int Run(const Options& o, std::ostream& out, std::ostream& err) {
  auto fail = [&err](int code, const std::string& why) {
    err << "ralo: " << why << "\n";
    return code;
  };
  const auto id = ToolId(o.tool);
  if (!id && ui::ParseInt(o.tool)) return fail(kUnusable, "no tool has the number " + o.tool + " (see ralo --help)");
  if (!id) return fail(kUnusable, "unknown tool '" + o.tool + "' (see ralo --help)");
  if (std::string why = OptionProblem(o); !why.empty()) return fail(kUnusable, why);
  host::Editor editor;
  std::string why;
  editor.document = OpenDocument(o, why);
  if (!editor.document) return fail(kUnusable, why);
  editor.faults.failAtCall = o.failAt;
  EditorBinding binding(editor);
  const std::string root = o.root.empty() ? DefaultRoot() : o.root;
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (!std::filesystem::is_directory(root, ec)) return fail(kUnusable, "--root " + root + ": not a folder that can be used");

  headless::HeadlessPlatform p(root);
  // The About window shows the version of the module it runs in: here, this build.
  p.BuiltVersions[entry::ModuleFilePath()] = {RALO_VERSION_MAJOR, RALO_VERSION_MINOR, RALO_VERSION_RELEASE,
                                              RALO_VERSION_BUILD};
  if (!o.decimal.empty()) p.Separator = o.decimal[0];
  if (!o.saveAs.empty()) p.SaveDialogAnswers.push_back(o.saveAs);
  platform::SetCurrent(&p);
  ui::LoadLanguageTables();
  headless::ScriptedUser user(p);
  ScriptUser(user, o, *editor.document);
  WindowLog log(user, o.json);

  ProgressLine progress(p, err);
  std::string collectFailure;
  bool started = StartTool(*id, collectFailure);
  progress.Clear();
  user.ActOnOpenWindows();
  started = started && !user.Crashed();
  user.AllStepsTaken();
  RunProof proof;
  if (user.Failure().empty() && (!o.png.empty() || !o.svgProof.empty()))
    proof = ProofOfRun(*id, p.Separator, !o.png.empty(), !o.svgProof.empty());
  // A step the tool's windows never offered is a bad command line: a name no window of the tool
  // has, or one of a window the command did not open; but not when that window never opened
  // because the tool ended first (a refusal, a failing automation call).
  const std::string refusal = Refusal(p.Messages);
  const bool injected = o.failAt > 0 && editor.faults.total >= o.failAt;
  const bool toolEnded = !started || !refusal.empty() || injected;
  const int calls = editor.faults.total;  // the run's, not those of the windows made to look names up
  const bool unknownName = user.FailedForNoWindow() && !ToolHasComponent(*id, user.MissingName());
  int code = kDone;
  if (!collectFailure.empty())
    code = fail(kNotDone, collectFailure);
  else if (!user.Failure().empty() && (!user.FailedForNoWindow() || unknownName || !toolEnded))
    code = fail(kUnusable, user.Failure());
  else
    PrintRun(o, *id, log, {p.Messages, p.GetClipboardText(), calls}, out);
  log.Stop();
  CloseEveryWindow();
  platform::SetCurrent(nullptr);
  if (code != kDone) return code;

  if (std::string failed = WriteOutputs(o, *editor.document, proof); !failed.empty()) return fail(kNotDone, failed);
  Outcome outcome{started, refusal, injected, user.Failure(), p.WriteFailures};
  return Finish(o, outcome, p.MapPath("c:\\Ralo\\log.txt"), err);
}

}  // namespace cli
