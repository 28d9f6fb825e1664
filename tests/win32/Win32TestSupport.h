// A Win32 platform of the test program for each test, files under a fresh temporary folder and
// the fixed folder "c:\Ralo" the product uses, put back as it was after each test.
#pragma once

#include "platform/win32/WinApi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "peers/win32/Win32Platform.h"

class Win32Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A path in this test's own temporary folder.
  std::string Temp(const std::string& name) const { return tempDir_ + "\\" + name; }
  // Remembers a file of "c:\Ralo" that the test writes, so that it is removed afterwards.
  void Owns(const std::string& path) { owned_.push_back(path); }

  std::unique_ptr<win32::Win32Platform> platform;

 private:
  std::string tempDir_;
  std::vector<std::string> owned_;
};

// Whole files as bytes (UTF-8 paths).
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// A text in the system's ANSI code page.
std::string AnsiOf(const std::wstring& text);
void DeleteTree(const std::wstring& dir);
