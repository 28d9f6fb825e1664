/*
 * Gives each test a fresh current Win32Platform, reset language tables and a temporary folder of
 * its own. TearDown deletes the owned files and that folder, then resets the event loop and
 * releases the platform. The byte helpers call the file functions directly, so what a test writes
 * or compares does not pass through the platform it examines.
 */
#include "Win32TestSupport.h"

#include <atomic>

#include "platform/win32/WinText.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/EventLoop.h"

namespace {
std::atomic<int> g_counter{0};
}

void Win32Test::SetUp() {
  platform = std::make_unique<win32::Win32Platform>(GetModuleHandleW(nullptr));
  platform::SetCurrent(platform.get());
  ui::ResetLanguageTables();
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  // Process id and counter keep the names apart: process 4242 gets ralo-w32-4242-1, then
  // ralo-w32-4242-2.
  std::wstring dir = std::wstring(tmp) + L"ralo-w32-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                     std::to_wstring(++g_counter);
  ::CreateDirectoryW(dir.c_str(), nullptr);
  tempDir_ = win32::Utf8(dir);
  ::CreateDirectoryW(L"c:\\Ralo", nullptr);
  ::CreateDirectoryW(L"c:\\Ralo\\ini", nullptr);
}

void Win32Test::TearDown() {
  for (const std::string& f : owned_) DeleteFileW(win32::Wide(f).c_str());
  DeleteTree(win32::Wide(tempDir_));
  vcl::EventLoop::Instance().Reset();
  // Cleared before the reset, so the current platform never points at a destroyed object.
  platform::SetCurrent(nullptr);
  platform.reset();
}

std::string ReadBytes(const std::string& path) {
  HANDLE f = CreateFileW(win32::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(f);
  return out;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileW(win32::Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

std::string AnsiOf(const std::wstring& text) {
  // This call only measures. With an explicit length no terminating zero is counted, so n is
  // exactly the number of text bytes.
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

void DeleteTree(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = fd.cFileName;
      // Without this skip the recursion would enter the same folder and its parent. The contents
      // must go first, as RemoveDirectoryW takes only empty folders.
      if (name == L"." || name == L"..") continue;
      std::wstring full = dir + L"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        DeleteTree(full);
      else
        DeleteFileW(full.c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(dir.c_str());
}
