#include "platform/win32/ProfileIni.h"

#include "platform/win32/WinApi.h"

#include <functional>

#include "platform/win32/WinText.h"

namespace win32 {

namespace {

// Calls a profile function that fills a buffer, growing the buffer until the answer fits.
// `slack` is how far below the buffer size a truncated answer ends (1 for a string, 2 for a list).
std::wstring ReadGrowing(const std::function<DWORD(wchar_t*, DWORD)>& read, DWORD slack) {
  DWORD size = 1024;
  for (;;) {
    std::wstring buf(size, L'\0');
    DWORD n = read(buf.data(), size);
    if (n + slack < size || size >= (1u << 24)) {
      buf.resize(n);
      return buf;
    }
    size *= 4;
  }
}

// A list of NUL-separated strings (the profile functions' key and section lists).
std::vector<std::string> SplitList(const std::wstring& list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(L'\0', start);
    if (end == std::wstring::npos) end = list.size();
    if (end > start) out.push_back(Utf8(list.data() + start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

ProfileIni::ProfileIni(const std::string& path) : path_(Wide(path)) {}

std::string ProfileIni::ReadString(const std::string& section, const std::string& key, const std::string& def) {
  std::wstring s = Wide(section), k = Wide(key), d = Wide(def);
  std::wstring value = ReadGrowing(
      [&](wchar_t* buf, DWORD size) {
        return GetPrivateProfileStringW(s.c_str(), k.c_str(), d.c_str(), buf, size, path_.c_str());
      },
      1);
  return Utf8(value);
}

bool ProfileIni::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  // A read-only file is not written, as Windows refuses it; under Wine the file's permissions are
  // the only guard, and they stop no administrator.
  const DWORD attributes = GetFileAttributesW(path_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(value).c_str(),
                                    path_.c_str()) != FALSE;
}

std::vector<std::string> ProfileIni::ReadSections() {
  std::wstring list = ReadGrowing(
      [&](wchar_t* buf, DWORD size) { return GetPrivateProfileSectionNamesW(buf, size, path_.c_str()); }, 2);
  return SplitList(list);
}

std::vector<std::string> ProfileIni::ReadSectionKeys(const std::string& section) {
  std::wstring s = Wide(section);
  std::wstring list = ReadGrowing(
      [&](wchar_t* buf, DWORD size) {
        return GetPrivateProfileStringW(s.c_str(), nullptr, L"", buf, size, path_.c_str());
      },
      2);
  return SplitList(list);
}

bool ProfileIni::EraseSection(const std::string& section) {
  return WritePrivateProfileStringW(Wide(section).c_str(), nullptr, nullptr, path_.c_str()) != FALSE;
}

}  // namespace win32
