/*
 * Loads a file into memory in one pass: open it, check what was opened, then read until the end.
 * The limit is tested twice, on the reported size and on the running total, and each failure puts
 * a one-line reason in error.
 */
#include "DocumentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host::geom {

bool ReadDocumentFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Asks the open descriptor, not the path, so the checks apply to the very file that is read.
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + ": cannot be read (not a regular file)";
    return false;
  }
  const auto tooLarge = [&] { return path + ": too large to load (more than " + std::to_string(maxBytes >> 20) + " MiB)"; };
  if (st.st_size > static_cast<off_t>(maxBytes)) {
    error = tooLarge();
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = path + ": cannot be read (" + std::strerror(errno) + ")";
      return false;
    }
    if (got == 0) return true;
    // Tested before the append, so bytes never exceeds maxBytes.
    if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
      error = tooLarge();
      return false;
    }
    bytes.append(buf, static_cast<size_t>(got));
  }
}

}  // namespace host::geom
