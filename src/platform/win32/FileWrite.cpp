#include "platform/win32/FileWrite.h"

#include "platform/win32/WinApi.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/win32/Handles.h"

namespace win32 {

namespace {

bool WriteAll(HANDLE f, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(f, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

bool WriteInPlace(const std::wstring& path, const std::string& bytes) {
  FileHandle f(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  return f && WriteAll(f.Get(), bytes);
}

// The attributes a new file takes over from the one it replaces; read-only is not among them (a
// read-only file refuses the write, as it did before).
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  // The device namespace (\\.\...) is written as it stands: opening a pipe there to look at it
  // would take one of its instances.
  if (path.rfind(L"\\\\.\\", 0) == 0) return WriteInPlace(path, bytes);
  std::wstring target = path;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  {
    FileHandle probe(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (probe) {
      if (GetFileType(probe.Get()) != FILE_TYPE_DISK) {
        probe.Reset();
        return WriteInPlace(path, bytes);
      }
      BY_HANDLE_FILE_INFORMATION info{};
      if (GetFileInformationByHandle(probe.Get(), &info)) {
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          SetLastError(ERROR_ACCESS_DENIED);
          return false;
        }
        attributes = info.dwFileAttributes;
      }
      // The file the path finally names, every link on the way followed.
      std::vector<wchar_t> final(32768);
      const DWORD n = GetFinalPathNameByHandleW(probe.Get(), final.data(), static_cast<DWORD>(final.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (n > 0 && n < final.size()) target.assign(final.data(), n);
    }
  }
  static std::atomic<unsigned> counter{0};
  const std::wstring temp =
      target + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(counter++);
  {
    FileHandle f(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;
    // On the disk before the move, so a crash leaves the old file or the new one, never an empty one.
    if (!WriteAll(f.Get(), bytes) || !FlushFileBuffers(f.Get())) {
      const DWORD e = GetLastError();
      f.Reset();
      DeleteFileW(temp.c_str());
      SetLastError(e);
      return false;
    }
  }
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKeptAttributes))
    SetFileAttributesW(temp.c_str(), attributes & kKeptAttributes);
  // ReplaceFile keeps the replaced file's security and attributes; where it cannot (another
  // volume, a file system without them) the move does the same replacement without them.
  const bool replaced =
      (attributes != INVALID_FILE_ATTRIBUTES &&
       ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                    nullptr, nullptr)) ||
      MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!replaced) {
    const DWORD e = GetLastError();
    DeleteFileW(temp.c_str());
    SetLastError(e);
    return false;
  }
  return true;
}

}  // namespace win32
