// Writing a whole file as an editor saves it: written beside the target and renamed over it, so a
// failed write (a full disk) leaves the old file whole; a symbolic link is followed and stays a
// link; a target that is not a regular file (a device, a FIFO) is written in place, as cp does.
#pragma once

#include <string>

namespace headless {

// The file a path finally names: symbolic links followed (relative ones from their folder), up to
// 40 of them. The path itself when it is no link or names nothing yet; empty for a loop of links.
std::string FinalTarget(const std::string& path);

// Writes all the bytes to the descriptor, again after an interruption or a short write; false
// when it could not (errno tells why).
bool WriteAll(int fd, const std::string& bytes);

// Writes the bytes as the whole content of the file; false when it was not written. errno tells
// why when it is false.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace headless
