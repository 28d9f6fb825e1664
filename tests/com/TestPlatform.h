// A platform for the COM tests that needs no window: modal windows (the message boxes of the
// collection) are answered with OK as soon as they start, and their texts are recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

// Gives fixed answers wherever the code asks about its surroundings, so results do not depend on
// the date, screen or regional settings of the machine.
class TestPlatform : public platform::Platform {
 public:
  // Holds the texts in the order shown. ComTest::SetUp empties it, so a test finds only its own
  // messages.
  std::vector<std::string> Messages;

  bool FileExists(const std::string&) override { return false; }
  bool DirectoryExists(const std::string&) override { return false; }
  bool CreateDirectory(const std::string&) override { return false; }
  std::unique_ptr<platform::IniFile> OpenIni(const std::string& path) override;
  // Log lines and text files are reported as written but dropped, so callers go on as after a
  // success and leave nothing on disk.
  bool AppendLogLine(const std::string&, const std::string&) override { return true; }
  bool WriteTextFile(const std::string&, const std::string&) override { return true; }
  bool ReadFileVersion(const std::string&, platform::FileVersion&) override { return false; }
  char DecimalSeparator() override { return '.'; }
  std::string ShortDateText() override { return "01.01.2024"; }
  std::string LongTimeText() override { return "12:00:00"; }
  // Time moves only when asked for: the first call returns 10, the next 20. It never stands still
  // between two calls, and no test has to wait.
  int64_t NowMs() override { return clock_ += 10; }
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }
  std::string GetClipboardText() override { return clipboard_; }
  std::string SaveFileDialog(const std::string&, const std::string&) override { return {}; }
  std::unique_ptr<platform::Peer> CreatePeer(vcl::Component&) override { return nullptr; }
  platform::TextExtent MeasureText(const std::string&, int fontHeight, const std::string& text, int, bool) override {
    // Counts 7 pixels for each byte, so "abc" is 21 wide and a two-byte UTF-8 letter counts as 14.
    // A font height of zero or less gives 13.
    return {static_cast<int>(text.size()) * 7, fontHeight > 0 ? fontHeight : 13};
  }
  void ScreenWorkArea(int& left, int& top, int& right, int& bottom) override {
    left = 0, top = 0, right = 1024, bottom = 768;
  }
  void CursorPos(int& x, int& y) override { x = 0, y = 0; }
  void PopupMenu(vcl::Component&, int, int) override {}
  bool Pump(int) override { return false; }
  void RequestWake(int) override {}
  void ModalStarted(vcl::Form& form) override;
  void MessageShown(const std::string& text) override { Messages.push_back(text); }

 private:
  std::string clipboard_;
  int64_t clock_ = 0;
};
