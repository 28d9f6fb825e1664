#include "platform/headless/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

namespace headless {

namespace {

// A device or a FIFO takes the bytes as they come. A FIFO without a reader is refused at once
// rather than waited on.
bool WriteInPlace(const std::string& target, const std::string& bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const bool ok = WriteAll(fd, bytes);
  const int e = errno;
  if (::close(fd) != 0 && ok) return false;
  errno = e;
  return ok;
}

}  // namespace

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string FinalTarget(const std::string& path) {
  fs::path p = path;
  for (int hops = 0; hops <= 40; ++hops) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    if (ec || st.type() != fs::file_type::symlink) return p.string();
    const fs::path link = fs::read_symlink(p, ec);
    if (ec) return p.string();
    p = link.is_absolute() ? link : p.parent_path() / link;
  }
  errno = ELOOP;
  return {};
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  const std::string target = FinalTarget(path);
  if (target.empty()) return false;
  struct stat st{};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    return WriteInPlace(target, bytes);
  }
  // The temporary file beside the target; a link planted under its name is not followed.
  const std::string temp = target + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The new file keeps the permissions of the one it replaces.
  if (exists) ::fchmod(fd, st.st_mode & 07777);
  // On the disk before the rename, so a crash leaves the old file or the new one, never an empty one.
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int e = errno;
  if (::close(fd) != 0 && ok) ok = false, e = errno;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false, e = errno;
  if (!ok) {
    ::unlink(temp.c_str());
    errno = e;
  }
  return ok;
}

}  // namespace headless
