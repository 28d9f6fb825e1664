#include "platform/headless/PortableIni.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "ui/Text.h"

namespace headless {

namespace {

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

std::string TrimSpaces(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Replaces invalid UTF-8 by U+FFFD so that what is read is always well-formed text.
std::string CleanUtf8(const std::string& s) {
  bool ascii = true;
  for (unsigned char c : s)
    if (c >= 0x80 || c == 0) { ascii = false; break; }
  if (ascii) return s;
  std::string out = ui::ToUtf8(ui::ToUtf16(s));
  std::string noNul;
  noNul.reserve(out.size());
  for (char c : out)
    if (c != 0) noNul.push_back(c);
  return noNul;
}

}  // namespace

PortableIni::PortableIni(std::string hostPath) : path_(std::move(hostPath)) { Load(); }

void PortableIni::Load() {
  lines_.clear();
  std::string bytes;
  try {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path_, ec)) {
      std::ifstream in(path_, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  } catch (...) {
    bytes.clear();  // an unreadable file reads as empty
  }
  std::string text;
  auto u8 = [](unsigned char c) { return static_cast<char>(c); };
  if (bytes.size() >= 2 && bytes[0] == u8(0xFF) && bytes[1] == u8(0xFE)) {
    encoding_ = Encoding::Utf16LE;
    std::u16string w;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      w.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                        (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    text = ui::ToUtf8(w);
  } else if (bytes.size() >= 2 && bytes[0] == u8(0xFE) && bytes[1] == u8(0xFF)) {
    encoding_ = Encoding::Utf16BE;
    std::u16string w;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      w.push_back(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                        static_cast<unsigned char>(bytes[i + 1])));
    text = ui::ToUtf8(w);
  } else if (bytes.size() >= 3 && bytes[0] == u8(0xEF) && bytes[1] == u8(0xBB) && bytes[2] == u8(0xBF)) {
    encoding_ = Encoding::Utf8Bom;
    text = bytes.substr(3);
  } else {
    encoding_ = Encoding::Utf8;
    text = std::move(bytes);
  }
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      if (i < text.size() || start < i) lines_.push_back(text.substr(start, i - start));
      if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  Index();
}

void PortableIni::Index() {
  sections_.clear();
  firstSection_.clear();
  for (size_t i = 0; i < lines_.size(); ++i) {
    const std::string& l = lines_[i];
    size_t first = l.find_first_not_of(" \t");
    if (first == std::string::npos || l[first] != '[') continue;
    if (!sections_.empty()) sections_.back().end = i;
    std::string t = TrimSpaces(l);
    size_t close = t.find(']');
    std::string name = TrimSpaces(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    firstSection_.emplace(Lower(name), sections_.size());
    sections_.push_back({CleanUtf8(name), i, lines_.size()});
  }
}

bool PortableIni::ParseKeyLine(const std::string& line, KeyLine& out) {
  std::string t = TrimSpaces(line);
  if (t.empty()) return false;
  size_t eq = t.find('=');
  if (eq == std::string::npos) {
    out.key = t;
    out.value.clear();
  } else {
    out.key = TrimSpaces(t.substr(0, eq));
    out.value = Unquote(TrimSpaces(t.substr(eq + 1)));
  }
  return true;
}

size_t PortableIni::FindKey(const Section& s, const std::string& key, KeyLine& out) const {
  for (size_t i = s.line + 1; i < s.end; ++i)
    if (ParseKeyLine(lines_[i], out) && ui::EqualsNoCase(out.key, key)) return i;
  return std::string::npos;
}

const PortableIni::Section* PortableIni::FindSection(const std::string& name) const {
  auto it = firstSection_.find(Lower(name));
  return it == firstSection_.end() ? nullptr : &sections_[it->second];
}

std::string PortableIni::ReadString(const std::string& section, const std::string& key,
                                    const std::string& def) {
  const Section* s = FindSection(section);
  KeyLine k;
  if (!s || FindKey(*s, key, k) == std::string::npos) return def;
  return CleanUtf8(k.value);
}

std::vector<std::string> PortableIni::ReadSections() {
  std::vector<std::string> out;
  out.reserve(sections_.size());
  for (auto& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> PortableIni::ReadSectionKeys(const std::string& section) {
  std::vector<std::string> out;
  KeyLine k;
  if (const Section* s = FindSection(section))
    for (size_t i = s->line + 1; i < s->end; ++i)
      if (ParseKeyLine(lines_[i], k)) out.push_back(CleanUtf8(k.key));
  return out;
}

bool PortableIni::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
  const Section* s = FindSection(section);
  KeyLine k;
  if (!s) {
    lines_.push_back("[" + section + "]");
    lines_.push_back(key + "=" + value);
  } else if (size_t at = FindKey(*s, key, k); at != std::string::npos) {
    lines_[at] = k.key + "=" + value;  // the key keeps its spelling, the value is replaced
  } else {
    // After the section's last non-empty line.
    size_t last = s->line;
    for (size_t i = s->line + 1; i < s->end; ++i)
      if (!TrimSpaces(lines_[i]).empty()) last = i;
    lines_.insert(lines_.begin() + static_cast<long>(last + 1), key + "=" + value);
  }
  Index();
  return Save();
}

bool PortableIni::EraseSection(const std::string& section) {
  const Section* s = FindSection(section);
  if (!s) return true;
  size_t from = s->line;
  size_t to = s->end;
  lines_.erase(lines_.begin() + static_cast<long>(from), lines_.begin() + static_cast<long>(to));
  Index();
  return Save();
}

bool PortableIni::Save() {
  std::string text;
  for (auto& l : lines_) text += l + "\r\n";
  std::string bytes;
  switch (encoding_) {
    case Encoding::Utf8: bytes = text; break;
    case Encoding::Utf8Bom: bytes = "\xEF\xBB\xBF" + text; break;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
      bytes = encoding_ == Encoding::Utf16LE ? "\xFF\xFE" : "\xFE\xFF";
      for (char16_t c : ui::ToUtf16(text)) {
        char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        if (encoding_ == Encoding::Utf16LE) { bytes += lo; bytes += hi; }
        else { bytes += hi; bytes += lo; }
      }
      break;
    }
  }
  std::string tmp = path_ + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(tmp.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path_, ec);
  if (ec) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace headless
