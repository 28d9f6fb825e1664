// Loading the language tables from a full language file, and translating a large window.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/headless/HeadlessPlatform.h"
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
    // Every table entry, as a full translation has them.
    auto table = [&](const std::string& section, int count) {
      out << "[" << section << "]\r\n";
      for (int i = 0; i < count; ++i) out << ui::IndexKey(i) << "=Translated entry " << i << "\r\n";
    };
    table("Errors", 101);
    table("ButtonCapAItions", 11);
    table("Units", 11);
    table("Functions", 51);
    for (int n = 0; n < 47; ++n) table("ProgressCaptions" + std::to_string(n), 40);
    // Sections of the other windows of the product, and the large window's own.
    for (int w = 0; w < 60; ++w) {
      out << "[TOtherFm" << w << "]\r\n";
      for (int i = 0; i < 80; ++i) out << ui::NameKey("Component" + std::to_string(i)) << "=x\r\n";
    }
    out << "[TLargeFm]\r\n-1=Large\r\n";
    for (int i = 0; i < 200; ++i) out << ui::NameKey("Button" + std::to_string(i)) << "=Caption " << i << "\r\n";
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
