// A headless platform on a fresh temporary root for each test, with the language tables reset.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "peers/headless/HeadlessPlatform.h"

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes a file under the root ("ini/LangAI.ini"), creating its folders.
  void WriteFile(const std::string& relative, const std::string& bytes);
  std::string ReadFile(const std::string& relative);
  bool Exists(const std::string& relative);

  std::filesystem::path root;
  std::unique_ptr<headless::HeadlessPlatform> platform;
};
