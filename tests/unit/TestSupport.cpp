/*
 * Gives each test a headless platform on a randomly named folder of its own, plus helpers that
 * take paths relative to that folder. SetUp makes the platform current and TearDown undoes it; the
 * event loop is a singleton shared between tests, so it has to be emptied as well.
 */
#include "TestSupport.h"

#include <fstream>
#include <random>

#include "platform/Platform.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/EventLoop.h"

void HeadlessTest::SetUp() {
  std::random_device rd;
  root = std::filesystem::temp_directory_path() /
         ("ralo-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(root);
  platform = std::make_unique<headless::HeadlessPlatform>(root.string());
  platform::SetCurrent(platform.get());
  ui::ResetLanguageTables();
}

void HeadlessTest::TearDown() {
  // Work already due runs while the platform is still current, and Reset drops the rest. The
  // current pointer is cleared before the platform is destroyed, so it never dangles.
  vcl::EventLoop::Instance().RunDue();
  vcl::EventLoop::Instance().Reset();
  platform::SetCurrent(nullptr);
  platform.reset();
  // With an error code, a folder that cannot be removed does not throw out of TearDown.
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

void HeadlessTest::WriteFile(const std::string& relative, const std::string& bytes) {
  auto p = root / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string HeadlessTest::ReadFile(const std::string& relative) {
  std::ifstream in(root / relative, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool HeadlessTest::Exists(const std::string& relative) { return std::filesystem::exists(root / relative); }
