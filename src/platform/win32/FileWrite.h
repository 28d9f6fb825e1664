// Writing a whole file as an editor saves it, on Windows: written beside the target, flushed to
// the disk and moved over it, so a failed write (a full disk) leaves the old file whole; a
// symbolic link or junction on the way is followed and stays; the replaced file's attributes
// (hidden, system, archive, not indexed) and, where the system can, its security stay; a target
// that is no disk file (a device, a pipe) is written in place.
#pragma once

#include <string>

namespace win32 {

// Writes the bytes as the whole content of the file; false when it was not written
// (GetLastError tells why).
bool WriteWholeFile(const std::wstring& path, const std::string& bytes);

}  // namespace win32
