#include "LanguageTemplate.h"

#include <filesystem>
#include <fstream>
#include <ostream>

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
  std::error_code ec;
  if (!std::ifstream(file) || fs::is_directory(file, ec)) {
    err << "ralo: " << file << ": cannot be read\n";
    return 2;
  }
  const auto sections = Sections(hints);
  headless::PortableIni ini(file);
  const auto findings = entry::CheckLanguageFile(ini, sections, hints);
  for (const std::string& f : findings) out << f << "\n";
  return findings.empty() ? 0 : 1;
}

}  // namespace cli
