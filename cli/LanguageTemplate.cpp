#include "LanguageTemplate.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "base/TerminalText.h"
#include "entry/LanguageTemplate.h"
#include "peers/headless/HeadlessPlatform.h"
#include "platform/headless/PortableIni.h"
#include "ui/vcl/EventLoop.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// The windows are made on a root of their own without language files, so that they hold the
// texts they are built with, whatever the user's root holds.
class BareSession {
 public:
  BareSession() {
    std::string pattern = (fs::temp_directory_path() / "ralo-template-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir_ = pattern;
    platform_ = std::make_unique<headless::HeadlessPlatform>(dir_.empty() ? "/nonexistent/ralo" : dir_);
    platform::SetCurrent(platform_.get());
  }
  ~BareSession() {
    vcl::EventLoop::Instance().Reset();
    platform::SetCurrent(nullptr);
    platform_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

 private:
  std::string dir_;
  std::unique_ptr<headless::HeadlessPlatform> platform_;
};

std::vector<entry::TemplateSection> Sections(bool hints) {
  BareSession session;
  return entry::TemplateSections(hints);
}

}  // namespace

int PrintLanguageTemplate(bool hints, std::ostream& out, std::ostream&) {
  out << entry::RenderTemplate(Sections(hints), hints);
  return 0;
}

int CheckLanguageFile(const std::string& file, bool hints, std::ostream& out, std::ostream& err) {
  // Asked before opening: opening a FIFO would wait for a writer, and a device may never end.
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
    err << "ralo: " << base::TerminalSafe(file) << ": not a regular file\n";
    return 2;
  }
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (ec || !in.good() && !in.eof()) {
    err << "ralo: " << base::TerminalSafe(file) << ": cannot be read\n";
    return 2;
  }
  const auto sections = Sections(hints);
  headless::PortableIni ini(file);
  auto findings = entry::CheckLanguageFile(ini, sections, hints);
  if (auto encoding = entry::EncodingFinding(bytes)) findings.insert(findings.begin(), *encoding);
  // Findings quote the file's own section names and keys: nothing of them may act on the terminal.
  for (const std::string& f : findings) out << base::TerminalSafe(f) << "\n";
  return findings.empty() ? 0 : 1;
}

}  // namespace cli
