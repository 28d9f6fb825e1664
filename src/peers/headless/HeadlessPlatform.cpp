/*
 * Stands in for a real window system by answering platform calls from queues, counters and files
 * under a root folder. Paths go through MapPath before the host file system is touched, and failed
 * INI and text writes are collected in WriteFailures. ModalStarted puts a form on a stack; Pump
 * serves the top one with its scripted actions, then with Answer, then by moving the virtual
 * clock; ModalEnded takes the form off again with its counters. Peers open no window and pass
 * model changes on to OnSync.
 */
#include "peers/headless/HeadlessPlatform.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "platform/headless/PortableIni.h"
#include "base/CrashLog.h"
#include "base/Text.h"
#include "ui/vcl/Form.h"

namespace fs = std::filesystem;

namespace headless {

namespace {

class HeadlessPeer : public platform::Peer {
 public:
  // made is false for the window chosen to fail: its peer still exists, but reports no window and
  // passes no changes on.
  HeadlessPeer(HeadlessPlatform& p, vcl::Component& c, bool made) : platform_(p), component_(c), made_(made) {}
  void Sync(platform::Prop what) override {
    if (made_ && platform_.OnSync) platform_.OnSync(component_, what);
  }
  bool HasWindow() const override { return made_; }

 private:
  HeadlessPlatform& platform_;
  vcl::Component& component_;
  bool made_;
};

int CharWidth(unsigned char c) {
  if (c >= 0x80) return 6;
  switch (c) {
    case 'i': case 'l': case 'j': case '.': case ',': case ' ': case '!': case '|': case '\'':
    case ':': case ';': case 'I':
      return 3;
    case 't': case 'f': case 'r': case '(': case ')': case '-':
      return 4;
    case 'm': case 'w': case 'M': case 'W':
      return 9;
    default:
      return (c >= 'A' && c <= 'Z') ? 7 : 6;
  }
}

int WidthOf(const std::string& s) {
  int w = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // A UTF-8 character is counted at its lead byte, 6 pixels, so a two-byte letter is 6 wide and
    // not 12.
    if (c >= 0x80 && (c & 0xC0) == 0x80) continue;  // continuation bytes of one character
    w += CharWidth(c);
  }
  return w;
}

}  // namespace

platform::TextExtent HeadlessTextExtent(const std::string& text, int maxWidth, bool wordWrap) {
  constexpr int kLine = 13;
  std::vector<std::string> paragraphs;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      paragraphs.push_back(cur);
      cur.clear();
      // A CR LF pair is one break. A break at the very end still opens an empty last paragraph, so
      // "a" with a line feed after it is two lines high.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur.push_back(text[i]);
    }
  }
  paragraphs.push_back(cur);
  int lines = 0, width = 0;
  for (const std::string& p : paragraphs) {
    if (!wordWrap || maxWidth <= 0) {
      ++lines;
      width = std::max(width, WidthOf(p));
      continue;
    }
    std::string line;
    size_t i = 0;
    int count = 0;
    while (i <= p.size()) {
      size_t sp = p.find(' ', i);
      std::string word = p.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
      std::string candidate = line.empty() ? word : line + " " + word;
      // With maxWidth 20, "ab cd" would be 12 + 3 + 12 = 27 wide, so "ab" is closed as a line and
      // "cd" starts the next: the result is 12 by 26. A word that starts a line is taken however
      // wide it is, since words are not split.
      if (!line.empty() && WidthOf(candidate) > maxWidth) {
        ++count;
        width = std::max(width, WidthOf(line));
        line = word;
      } else {
        line = candidate;
      }
      if (sp == std::string::npos) break;
      i = sp + 1;
    }
    ++count;
    width = std::max(width, std::min(WidthOf(line), maxWidth));
    lines += count;
  }
  return {width, lines * kLine};
}

HeadlessPlatform::HeadlessPlatform(std::string root) : root_(std::move(root)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

HeadlessPlatform::~HeadlessPlatform() {
  // Another platform may have been made current since; that one must stay registered.
  if (platform::HasCurrent() && &platform::Current() == this) platform::SetCurrent(nullptr);
}

std::string HeadlessPlatform::MapPath(const std::string& path) const {
  static const std::string prefix = "c:\\ralo";
  std::string p = path;
  // The prefix must end the path or be followed by a separator, so "c:\ralox\a" is not taken for a
  // path under the root. Letter case is ignored, and any other path is returned as it came,
  // backslashes included.
  if (p.size() >= prefix.size() && base::EqualsNoCase(p.substr(0, prefix.size()), prefix) &&
      (p.size() == prefix.size() || p[prefix.size()] == '\\' || p[prefix.size()] == '/')) {
    std::string rest = p.substr(prefix.size());
    for (char& c : rest)
      if (c == '\\') c = '/';
    return root_ + rest;
  }
  return p;
}

bool HeadlessPlatform::FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(MapPath(path), ec);
}

bool HeadlessPlatform::DirectoryExists(const std::string& path) {
  std::error_code ec;
  std::string p = MapPath(path);
  if (p.size() == 2 && p[1] == ':') return true;  // a bare drive
  return fs::is_directory(p, ec);
}

bool HeadlessPlatform::CreateDirectory(const std::string& path) {
  std::error_code ec;
  std::string p = MapPath(path);
  if (p.size() == 2 && p[1] == ':') return false;
  // The root folder itself may lie deeper than one new folder (the user's data directory).
  if (p == root_ || p == root_ + "/") return fs::create_directories(root_, ec) || fs::is_directory(root_, ec);
  // Makes one level only: a missing parent gives false, and so does a folder that already exists,
  // unlike the root above.
  return fs::create_directory(p, ec);
}

namespace {

// An INI file whose failed writes the platform hears of, so a run can tell that what it was
// asked to save was not saved.
class ReportingIni : public platform::IniFile {
 public:
  // ini_ is declared before path_ and so is built first, while hostPath still holds the name; the
  // other order would hand it a moved-from string. failures_ refers to the platform's own list, so
  // the platform must outlive this object.
  ReportingIni(std::string hostPath, std::vector<std::string>& failures)
      : ini_(hostPath), path_(std::move(hostPath)), failures_(failures) {}
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) override {
    return ini_.ReadString(section, key, def);
  }
  bool WriteString(const std::string& section, const std::string& key, const std::string& value) override {
    return Noted(ini_.WriteString(section, key, value));
  }
  std::vector<std::string> ReadSections() override { return ini_.ReadSections(); }
  std::vector<std::string> ReadSectionKeys(const std::string& section) override { return ini_.ReadSectionKeys(section); }
  bool EraseSection(const std::string& section) override { return Noted(ini_.EraseSection(section)); }

 private:
  bool Noted(bool ok) {
    if (!ok && std::find(failures_.begin(), failures_.end(), path_) == failures_.end()) failures_.push_back(path_);
    return ok;
  }
  PortableIni ini_;
  std::string path_;
  std::vector<std::string>& failures_;
};

}  // namespace

std::unique_ptr<platform::IniFile> HeadlessPlatform::OpenIni(const std::string& path) {
  return std::make_unique<ReportingIni>(MapPath(path), WriteFailures);
}

bool HeadlessPlatform::AppendLogLine(const std::string& path, const std::string& line) {
  std::ofstream out(MapPath(path), std::ios::binary | std::ios::app);
  if (!out) return false;
  out << line;
  return static_cast<bool>(out);
}

bool HeadlessPlatform::WriteTextFile(const std::string& path, const std::string& utf8Text) {
  const std::string hostPath = MapPath(path);
  if (WriteFileAtomically(hostPath, utf8Text)) return true;
  if (std::find(WriteFailures.begin(), WriteFailures.end(), hostPath) == WriteFailures.end())
    WriteFailures.push_back(hostPath);
  return false;
}

bool HeadlessPlatform::ReadFileVersion(const std::string& path, platform::FileVersion& out) {
  // Looked up by the path as passed in, before MapPath, so the key must match it letter for
  // letter.
  if (auto built = BuiltVersions.find(path); built != BuiltVersions.end()) {
    out = built->second;
    return true;
  }
  // A Windows file's fixed version information starts with the signature 0xFEEF04BD.
  std::ifstream in(MapPath(path), std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string sig("\xBD\x04\xEF\xFE", 4);
  size_t pos = bytes.find(sig);
  // The 16 bytes needed are the signature, four skipped bytes and the two version words; a file
  // cut off inside them has no version.
  if (pos == std::string::npos || pos + 16 > bytes.size()) return false;
  auto dword = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24);
  };
  // Each word holds two numbers, the high half first: ms 0x00020005 with ls 0x0001000A gives
  // 2.5.1.10.
  uint32_t ms = dword(pos + 8), ls = dword(pos + 12);
  out = {static_cast<int>(ms >> 16), static_cast<int>(ms & 0xFFFF), static_cast<int>(ls >> 16),
         static_cast<int>(ls & 0xFFFF)};
  return true;
}

std::string HeadlessPlatform::ShortDateText() {
  // The date and time texts follow the host's clock in local time, not clock_, so AdvanceClock
  // does not move them.
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d.%m.%Y", &tm);
  return buf;
}

std::string HeadlessPlatform::LongTimeText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

std::string HeadlessPlatform::SaveFileDialog(const std::string&, const std::string& filter) {
  SaveDialogsShown.push_back(filter);
  if (SaveDialogAnswers.empty()) return {};
  std::string answer = SaveDialogAnswers.front();
  SaveDialogAnswers.pop_front();
  return answer;
}

std::unique_ptr<platform::Peer> HeadlessPlatform::CreatePeer(vcl::Component& component) {
  bool made = true;
  // Only controls are counted, and the count goes up before the comparison, so the first window is
  // 1 and a FailWindowAt of 0 matches none.
  if (dynamic_cast<vcl::Control*>(&component) && ++WindowsMade == FailWindowAt) {
    made = false;
    base::LogCrash("A window could not be created: " + component.ClassName() + " " + component.Name);
  }
  return std::make_unique<HeadlessPeer>(*this, component, made);
}

platform::TextExtent HeadlessPlatform::MeasureText(const std::string&, int, const std::string& text,
                                                   int maxWidth, bool wordWrap) {
  return HeadlessTextExtent(text, maxWidth, wordWrap);
}

void HeadlessPlatform::ScreenWorkArea(int& left, int& top, int& right, int& bottom) {
  left = WorkLeft;
  top = WorkTop;
  right = WorkRight;
  bottom = WorkBottom;
}

void HeadlessPlatform::CursorPos(int& x, int& y) {
  x = CursorX;
  y = CursorY;
}

namespace {
// Goes depth first: an item's own submenu is searched before its next sibling, and the first match
// wins.
vcl::MenuItem* FindItem(vcl::MenuItem& root, const std::string& name) {
  for (int i = 0; i < root.Count(); ++i) {
    if (root.Items(i)->Name == name) return root.Items(i);
    if (auto* found = FindItem(*root.Items(i), name)) return found;
  }
  return nullptr;
}
}  // namespace

void HeadlessPlatform::PopupMenu(vcl::Component& menu, int, int) {
  if (PopupAnswers.empty()) return;
  std::string name = PopupAnswers.front();
  PopupAnswers.pop_front();
  // The cast is unchecked, so menu has to be a vcl::Menu. A name that is not found uses up its
  // answer without a click.
  if (auto* item = FindItem(static_cast<vcl::Menu&>(menu).Items(), name)) item->Click();
}

void HeadlessPlatform::Script(const std::string& windowClass, std::function<void(vcl::Form&)> action) {
  script_[windowClass].push_back(std::move(action));
}

bool HeadlessPlatform::Pump(int timeoutMs) {
  vcl::Form* top = TopModal();
  if (top) {
    auto it = script_.find(top->ClassName());
    if (it != script_.end() && !it->second.empty()) {
      // Taken off the queue before it runs, so an action that pumps again gets the next step and
      // not itself.
      auto action = std::move(it->second.front());
      it->second.pop_front();
      action(*top);
      return true;
    }
  }
  if (timeoutMs == 0) return true;
  // The user answers a modal window once it has waited a while (timers of other windows may keep
  // running meanwhile); a window that keeps refusing its answers is given up, never answered forever.
  if (top && Answer && (timeoutMs < 0 || ++waits_[top] > 3)) {
    // A negative timeout gets here at once, a positive one on every fourth such wait. After 20
    // answers for one showing, or when Answer returns false, a negative timeout ends in false
    // below, while a positive one just moves the clock on.
    waits_[top] = 0;
    if (++answers_[top] <= 20 && Answer(*top)) return true;
  }
  if (timeoutMs > 0) {
    clock_ += timeoutMs;
    return true;
  }
  return false;
}

void HeadlessPlatform::ModalStarted(vcl::Form& form) {
  modal_.push_back(&form);
  answers_[&form] = 0;
  waits_[&form] = 0;
}

void HeadlessPlatform::ModalEnded(vcl::Form& form) {
  // The observer runs before the form leaves the stack, so TopModal can still return it.
  if (OnModalEnding) OnModalEnding(form);
  if (!modal_.empty() && modal_.back() == &form) modal_.pop_back();
  answers_.erase(&form);
  waits_.erase(&form);
}

void HeadlessPlatform::FormShown(vcl::Form& form) {
  if (OnFormShown) OnFormShown(form);
}

}  // namespace headless
