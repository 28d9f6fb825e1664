/*
 * Gives the fuzz targets one headless platform per process, on a temporary root named by the
 * process id, and writes input files below it. The first call of Platform builds it, and
 * WriteRootFile goes through Platform, so neither needs earlier setup.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "platform/Platform.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/Form.h"

namespace fuzz {

headless::HeadlessPlatform& Platform() {
  static std::unique_ptr<headless::HeadlessPlatform> platform = [] {
    const auto root = std::filesystem::temp_directory_path() / ("ralo-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "ini");
    auto p = std::make_unique<headless::HeadlessPlatform>(root.string());
    // std::atexit takes a plain function pointer, so the lambda captures nothing and works out the
    // path again. The error code keeps a failed removal from throwing.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("ralo-fuzz-" + std::to_string(::getpid())), ec);
    });
    // A modal window is answered OK as soon as it waits, as the CLI answers it; progress windows
    // close themselves.
    p->Answer = [](vcl::Form& f) {
      f.SetModalResult(vcl::mrOk);
      return true;
    };
    platform::SetCurrent(p.get());
    ui::LoadLanguageTables();  // as the library does when it is loaded
    return p;
  }();
  // Made current on each call, not just on the first.
  platform::SetCurrent(platform.get());
  return *platform;
}

void WriteRootFile(const std::string& relative, const uint8_t* data, size_t size) {
  const std::filesystem::path path = std::filesystem::path(Platform().Root()) / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                               static_cast<std::streamsize>(size));
}

void Broken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
