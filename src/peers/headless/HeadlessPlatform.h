// The headless platform: peers that only mirror the model, a scripted modal driver, a virtual
// clock, portable INI files, POSIX files with "c:\Ralo\" mapped to a root folder.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace headless {

class HeadlessPlatform : public platform::Platform {
 public:
  // root stands for "c:\Ralo\"; it is created on first use.
  explicit HeadlessPlatform(std::string root);
  ~HeadlessPlatform() override;

  // The host path for a path of the system ("c:\Ralo\ini\x.ini" -> root/ini/x.ini).
  std::string MapPath(const std::string& path) const;
  const std::string& Root() const { return root_; }

  // --- what a test or the CLI sets up
  // Files this program stands in for, with the version their resource would carry: on Linux the
  // module of the tools is the program itself, so the CLI names the module's path and the version
  // it was built with.
  std::map<std::string, platform::FileVersion> BuiltVersions;
  char Separator = '.';
  int WorkLeft = 0, WorkTop = 0, WorkRight = 1024, WorkBottom = 738;
  int CursorX = 100, CursorY = 100;
  // Answers of the save dialog, in order; an empty name (or none left) cancels.
  std::deque<std::string> SaveDialogAnswers;
  // Names of the menu items a shown pop-up menu picks, in order.
  std::deque<std::string> PopupAnswers;
  // Actions run, one per pump, while a modal window of the class is on top.
  void Script(const std::string& windowClass, std::function<void(vcl::Form&)> action);
  // Called when a modal window is idle and no scripted action is left; returns false when it did
  // nothing. Without it an idle modal window is ended as cancelled.
  std::function<bool(vcl::Form&)> Answer;
  // Observers of what the user would have seen.
  std::function<void(vcl::Form&)> OnFormShown;
  std::function<void(vcl::Form&)> OnModalEnding;
  std::function<void(vcl::Form&)> OnFormHidden;
  // Every change the model reports to a peer.
  std::function<void(vcl::Component&, platform::Prop)> OnSync;
  // The windows made so far (one per control of a shown form), and the one that cannot be made:
  // the n-th, counting from 1; 0 makes every window. A window that cannot be made is logged as the
  // Win32 platform logs it.
  int WindowsMade = 0;
  int FailWindowAt = 0;
  std::vector<std::string> Messages;
  // The host paths of the files (settings, lists, CSV) a write to failed, in order, once each.
  std::vector<std::string> WriteFailures;
  std::vector<std::string> SaveDialogsShown;  // the filters of the save dialogs shown

  void AdvanceClock(int64_t ms) { clock_ += ms; }
  vcl::Form* TopModal() const { return modal_.empty() ? nullptr : modal_.back(); }

  // --- Platform
  bool FileExists(const std::string& path) override;
  bool DirectoryExists(const std::string& path) override;
  bool CreateDirectory(const std::string& path) override;
  std::unique_ptr<platform::IniFile> OpenIni(const std::string& path) override;
  bool AppendLogLine(const std::string& path, const std::string& line) override;
  bool WriteTextFile(const std::string& path, const std::string& utf8Text) override;
  bool ReadFileVersion(const std::string& path, platform::FileVersion& out) override;
  char DecimalSeparator() override { return Separator; }
  std::string ShortDateText() override;
  std::string LongTimeText() override;
  int64_t NowMs() override { return clock_; }
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }
  std::string GetClipboardText() override { return clipboard_; }
  std::string SaveFileDialog(const std::string& defaultExt, const std::string& filter) override;
  std::unique_ptr<platform::Peer> CreatePeer(vcl::Component& component) override;
  platform::TextExtent MeasureText(const std::string& fontName, int fontHeight, const std::string& text,
                                   int maxWidth, bool wordWrap) override;
  void ScreenWorkArea(int& left, int& top, int& right, int& bottom) override;
  void CursorPos(int& x, int& y) override;
  void PopupMenu(vcl::Component& menu, int x, int y) override;
  bool Pump(int timeoutMs) override;
  void RequestWake(int) override {}
  void ModalStarted(vcl::Form& form) override;
  void ModalEnded(vcl::Form& form) override;
  void FormShown(vcl::Form& form) override;
  void FormHidden(vcl::Form& form) override {
    if (OnFormHidden) OnFormHidden(form);
  }
  void MessageShown(const std::string& text) override { Messages.push_back(text); }

 private:
  std::string root_;
  std::string clipboard_;
  int64_t clock_ = 0;
  std::vector<vcl::Form*> modal_;
  std::map<vcl::Form*, int> answers_;
  std::map<vcl::Form*, int> waits_;
  std::map<std::string, std::deque<std::function<void(vcl::Form&)>>> script_;
};

// Text extent with the metrics the headless platform uses for Tahoma 8 points: 13 pixels a line,
// a width per character class; lines break at carriage returns and, when wrapping, between words.
platform::TextExtent HeadlessTextExtent(const std::string& text, int maxWidth, bool wordWrap);

}  // namespace headless
