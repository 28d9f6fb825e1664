/*
 * Supplies the test platform's profile files, kept in memory, and its answer to modal forms. Each
 * OpenIni returns a new, empty store whatever the path, so values written through one are not seen
 * through the next.
 */
#include "TestPlatform.h"

#include <map>

#include "ui/vcl/Controls.h"
#include "ui/vcl/Form.h"

namespace {

// Profile files in memory: nothing the COM tests read is stored.
class MemoryIni : public platform::IniFile {
 public:
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) override {
    // The line break keeps the two parts apart: without it, section "ab" with key "c" and section
    // "a" with key "bc" would share one entry.
    auto it = values_.find(section + "\n" + key);
    return it == values_.end() ? def : it->second;
  }
  bool WriteString(const std::string& section, const std::string& key, const std::string& value) override {
    values_[section + "\n" + key] = value;
    return true;
  }
  std::vector<std::string> ReadSections() override { return {}; }
  std::vector<std::string> ReadSectionKeys(const std::string&) override { return {}; }
  bool EraseSection(const std::string&) override { return true; }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace

std::unique_ptr<platform::IniFile> TestPlatform::OpenIni(const std::string&) { return std::make_unique<MemoryIni>(); }

void TestPlatform::ModalStarted(vcl::Form& form) { form.SetModalResult(vcl::mrOk); }
