/*
 * Holds an INI file as its raw lines plus an index of section headers, so an edit touches only the
 * lines concerned and comments, blank lines and order survive. Construction parses the file into a
 * snapshot, which a process-wide cache shares between objects opened on the same path while the
 * bytes are unchanged. Lookups go from the lower-cased section name to a range of lines and scan
 * that range for the key. An edit works on a copy, indexes it again and saves the whole file;
 * success puts the copy in the cache, failure drops the entry and reads the disk again.
 */
#include "platform/headless/PortableIni.h"

#include "platform/headless/FileWrite.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <sstream>

#include <unistd.h>

#include "base/Text.h"

namespace headless {

namespace {

// Folds ASCII letters only; bytes from 0x80 up stay as they are, so UTF-8 sequences are not
// broken. Index and FindSection must both use it, or the map keys would not match.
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

// Drops a single pair of equal quotes: "'a'" gives "a", while a value with differing ends stays
// whole. The size test keeps a lone quote character from counting as its own closing quote.
std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Replaces invalid UTF-8 by U+FFFD so that what is read is always well-formed text.
std::string CleanUtf8(const std::string& s) {
  // Plain ASCII without NUL is returned unchanged, which spares most text the trip through UTF-16.
  // A NUL takes the slow path because it has to be removed below.
  bool ascii = true;
  for (unsigned char c : s)
    if (c >= 0x80 || c == 0) { ascii = false; break; }
  if (ascii) return s;
  std::string out = base::ToUtf8(base::ToUtf16(s));
  std::string noNul;
  noNul.reserve(out.size());
  for (char c : out)
    if (c != 0) noNul.push_back(c);
  return noNul;
}

}  // namespace

bool WriteFileAtomically(const std::string& hostPath, const std::string& bytes) {
  return WriteWholeFile(hostPath, bytes);
}

PortableIni::PortableIni(std::string hostPath) : path_(std::move(hostPath)) { Load(); }

namespace {

// Parsed files by path, with the size and hash of the bytes they were parsed from.
struct CacheEntry {
  size_t size;
  size_t hash;
  // Untyped because Parsed is a private type of PortableIni and cannot be named here; Load casts
  // it back.
  std::shared_ptr<const void> parsed;
};

std::map<std::string, CacheEntry>& Cache() {
  static std::map<std::string, CacheEntry> cache;
  return cache;
}

size_t HashOf(const std::string& bytes) { return std::hash<std::string_view>{}(bytes); }

}  // namespace

// Leaves data_ set even for a missing or unreadable file, which parses as no lines in UTF-8, so
// the other methods need no null check.
void PortableIni::Load() {
  std::string bytes;
  bool exists = false;
  try {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path_, ec)) {
      std::ifstream in(path_, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      exists = static_cast<bool>(in) || in.eof();
    }
  } catch (...) {
    bytes.clear();  // an unreadable file reads as empty
    exists = false;
  }
  // Taken over the raw bytes, byte-order mark included, as Save does for the bytes it writes; so a
  // file just saved is found in the cache by the next open.
  const size_t hash = HashOf(bytes);
  if (exists) {
    auto it = Cache().find(path_);
    if (it != Cache().end() && it->second.size == bytes.size() && it->second.hash == hash) {
      data_ = std::static_pointer_cast<const Parsed>(it->second.parsed);
      return;
    }
  }
  auto parsed = std::make_shared<Parsed>();
  std::string text;
  // char may be signed, so a plain comparison with 0xFF could never be true; the cast brings both
  // sides to the same type.
  auto u8 = [](unsigned char c) { return static_cast<char>(c); };
  if (bytes.size() >= 2 && bytes[0] == u8(0xFF) && bytes[1] == u8(0xFE)) {
    parsed->encoding = Encoding::Utf16LE;
    std::u16string w;
    // Starts after the mark and takes whole pairs only: in FF FE 41 00 42 the pair 41 00 gives "A"
    // and the odd last byte is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      w.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                        (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    text = base::ToUtf8(w);
  } else if (bytes.size() >= 2 && bytes[0] == u8(0xFE) && bytes[1] == u8(0xFF)) {
    parsed->encoding = Encoding::Utf16BE;
    std::u16string w;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      w.push_back(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                        static_cast<unsigned char>(bytes[i + 1])));
    text = base::ToUtf8(w);
  } else if (bytes.size() >= 3 && bytes[0] == u8(0xEF) && bytes[1] == u8(0xBB) && bytes[2] == u8(0xBF)) {
    parsed->encoding = Encoding::Utf8Bom;
    text = bytes.substr(3);
  } else {
    parsed->encoding = Encoding::Utf8;
    text = bytes;
  }
  size_t start = 0;
  // Runs one step past the end so that a last line without a line break is stored too. "a\r\nb"
  // gives "a" and "b", with CR LF taken as one break; "a\n" gives just "a", since nothing follows
  // the break.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      if (i < text.size() || start < i) parsed->lines.push_back(text.substr(start, i - start));
      if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  Index(*parsed);
  data_ = parsed;
  if (exists) {
    // The whole cache is dropped rather than its oldest entry; objects still using a snapshot keep
    // it alive through their own pointer.
    if (Cache().size() > 16) Cache().clear();
    Cache()[path_] = {bytes.size(), hash, data_};
  }
}

// Rebuilds the index from the lines, and has to run after every change to them because sections
// hold line numbers. A section first reaches to the end of the file and is cut short when the next
// header turns up.
void PortableIni::Index(Parsed& p) {
  p.sections.clear();
  p.firstSection.clear();
  for (size_t i = 0; i < p.lines.size(); ++i) {
    // A header is "[" ... "]" after optional blanks; what follows the bracket is ignored. A line
    // with "[" and no "]" starts no section: its lines stay in the section before.
    const std::string t = TrimSpaces(p.lines[i]);
    const size_t close = t.find(']');
    if (t.empty() || t[0] != '[' || close == std::string::npos) continue;
    if (!p.sections.empty()) p.sections.back().end = i;
    std::string name = TrimSpaces(t.substr(1, close - 1));
    // emplace keeps an existing entry, so of several sections with one name the first is found;
    // the later ones are still in the section list.
    p.firstSection.emplace(Lower(name), p.sections.size());
    p.sections.push_back({CleanUtf8(name), i, p.lines.size()});
  }
}

bool PortableIni::ParseKeyLine(const std::string& line, KeyLine& out) {
  // A line without "=" is no key, as the profile functions read it.
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  // Splits at the first "=", so "a = b=c" gives the key "a" and the value "b=c".
  out.key = TrimSpaces(line.substr(0, eq));
  out.value = Unquote(TrimSpaces(line.substr(eq + 1)));
  return true;
}

// On npos, out may hold some other key line that was parsed on the way, so callers must test the
// result before using it.
size_t PortableIni::FindKey(const Section& s, const std::string& key, KeyLine& out) const {
  for (size_t i = s.line + 1; i < s.end; ++i)
    if (ParseKeyLine(data_->lines[i], out) && base::EqualsNoCase(out.key, key)) return i;
  return std::string::npos;
}

// The pointer leads into data_ and is good only until data_ is replaced by Load or Mutable.
const PortableIni::Section* PortableIni::FindSection(const std::string& name) const {
  auto it = data_->firstSection.find(Lower(name));
  return it == data_->firstSection.end() ? nullptr : &data_->sections[it->second];
}

std::string PortableIni::ReadString(const std::string& section, const std::string& key,
                                    const std::string& def) {
  const Section* s = FindSection(section);
  KeyLine k;
  if (!s || FindKey(*s, key, k) == std::string::npos) return def;
  // Cleaned only on the way out; the stored lines keep their bytes for the next save. A key with
  // nothing after "=" gives an empty string, not def.
  return CleanUtf8(k.value);
}

std::vector<std::string> PortableIni::ReadSections() {
  std::vector<std::string> out;
  out.reserve(data_->sections.size());
  // A section without a name is not listed (the list is one of NUL-ended names).
  for (auto& s : data_->sections)
    if (!s.name.empty()) out.push_back(s.name);
  return out;
}

std::vector<std::string> PortableIni::ReadSectionKeys(const std::string& section) {
  std::vector<std::string> out;
  KeyLine k;
  if (const Section* s = FindSection(section))
    for (size_t i = s->line + 1; i < s->end; ++i)
      // A comment (";") and a key without a name are not listed.
      if (ParseKeyLine(data_->lines[i], k) && !k.key.empty() && k.key[0] != ';') out.push_back(CleanUtf8(k.key));
  return out;
}

PortableIni::Parsed& PortableIni::Mutable() {
  // Always a copy: the parsed file may be shared, and a failed write must leave it as it was.
  own_ = std::make_shared<Parsed>(*data_);
  data_ = own_;
  return *own_;
}

bool PortableIni::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
  const Section* s = FindSection(section);
  KeyLine k;
  size_t at = s ? FindKey(*s, key, k) : std::string::npos;
  size_t last = 0;
  if (s && at == std::string::npos) {
    // After the section's last non-empty line.
    last = s->line;
    for (size_t i = s->line + 1; i < s->end; ++i)
      if (!TrimSpaces(data_->lines[i]).empty()) last = i;
  }
  // Every lookup is done before this call, since it replaces the snapshot that s points into; from
  // here on s is only compared with null. The line numbers still hold because the copy has the
  // same lines.
  Parsed& p = Mutable();
  if (!s) {
    p.lines.push_back("[" + section + "]");
    p.lines.push_back(key + "=" + value);
  } else if (at != std::string::npos) {
    p.lines[at] = k.key + "=" + value;  // the key keeps its spelling, the value is replaced
  } else {
    p.lines.insert(p.lines.begin() + static_cast<long>(last + 1), key + "=" + value);
  }
  Index(p);
  if (Save()) return true;
  Load();  // what could not be written is not there to read
  return false;
}

// Removes the header and all lines up to the next one, comments included. A section that does not
// exist counts as erased and nothing is written; a later section of the same name becomes the one
// found.
bool PortableIni::EraseSection(const std::string& section) {
  const Section* s = FindSection(section);
  if (!s) return true;
  size_t from = s->line;
  size_t to = s->end;
  Parsed& p = Mutable();
  p.lines.erase(p.lines.begin() + static_cast<long>(from), p.lines.begin() + static_cast<long>(to));
  Index(p);
  if (Save()) return true;
  Load();  // what could not be written is not there to read
  return false;
}

bool PortableIni::Save() {
  std::string text;
  // Every line ends in CR LF, whatever break it was read with.
  for (auto& l : data_->lines) text += l + "\r\n";
  std::string bytes;
  switch (data_->encoding) {
    case Encoding::Utf8: bytes = text; break;
    case Encoding::Utf8Bom: bytes = "\xEF\xBB\xBF" + text; break;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
      bytes = data_->encoding == Encoding::Utf16LE ? "\xFF\xFE" : "\xFE\xFF";
      for (char16_t c : base::ToUtf16(text)) {
        char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        if (data_->encoding == Encoding::Utf16LE) { bytes += lo; bytes += hi; }
        else { bytes += hi; bytes += lo; }
      }
      break;
    }
  }
  if (!WriteFileAtomically(path_, bytes)) {
    Cache().erase(path_);
    return false;
  }
  // The cached snapshot is the one this object goes on using; that is sound because Mutable copies
  // before each edit.
  Cache()[path_] = {bytes.size(), HashOf(bytes), data_};
  return true;
}

}  // namespace headless
