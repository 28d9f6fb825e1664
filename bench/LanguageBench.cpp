// Loading the language tables from a full language file, and translating a large window.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "LanguageFile.h"
#include "peers/headless/HeadlessPlatform.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/Form.h"

namespace {

struct Fixture {
  Fixture() {
    root = std::filesystem::temp_directory_path() / "ralo-bench";
    std::filesystem::create_directories(root / "ini");
    platform = std::make_unique<headless::HeadlessPlatform>(root.string());
    platform::SetCurrent(platform.get());
    std::ofstream out(root / "ini" / "LangAI.ini", std::ios::binary);
    WriteFullLanguageFile(out, 60);
  }
  ~Fixture() {
    platform::SetCurrent(nullptr);
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
  std::unique_ptr<headless::HeadlessPlatform> platform;
};

void BM_LoadLanguageTables(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) ui::LoadLanguageTables();
}
BENCHMARK(BM_LoadLanguageTables)->Unit(benchmark::kMillisecond);

// A window as large as the largest of the program (the align window has about 120 components).
void BM_TranslateLargeWindow(benchmark::State& state) {
  Fixture f;
  vcl::Form form(nullptr, "TLargeFm");
  for (int i = 0; i < 200; ++i) {
    auto* b = new vcl::Button(&form);
    b->Name = "Button" + std::to_string(i);
    b->SetParent(&form);
  }
  for (auto _ : state) ui::TranslateForm(form);
}
BENCHMARK(BM_TranslateLargeWindow)->Unit(benchmark::kMillisecond);

}  // namespace
