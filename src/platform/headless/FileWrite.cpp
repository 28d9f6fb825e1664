#include "platform/headless/FileWrite.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace headless {

namespace {

// The bytes go to the descriptor through a buffer of a fixed size, so however the content is
// handed over, the writes are few and none holds more than the buffer.
class FileSink : public ByteSink {
 public:
  // temporary: the file is ours (beside the target), so what was written can be taken back.
  FileSink(int fd, bool temporary) : fd_(fd), temporary_(temporary) { buffer_.reserve(kBuffer); }

  void Write(std::string_view bytes) override {
    if (bytes.size() >= kBuffer) {
      Flush();
      Put(bytes);
      return;
    }
    if (buffer_.size() + bytes.size() > kBuffer) Flush();
    buffer_.append(bytes);
  }

  bool Restart() override {
    buffer_.clear();
    if (!flushed_) return true;
    if (!temporary_) return false;
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) throw WriteFailed{errno};
    flushed_ = false;
    return true;
  }

  bool Restartable() const override { return temporary_; }

  void Flush() {
    if (buffer_.empty()) return;
    Put(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr size_t kBuffer = size_t{1} << 16;

  void Put(std::string_view bytes) {
    if (bytes.empty()) return;
    flushed_ = true;
    if (!WriteAll(fd_, bytes)) throw WriteFailed{errno};
  }

  int fd_;
  bool temporary_;
  bool flushed_ = false;
  std::string buffer_;
};

// The signals a failed write raises held back while a file is written: a FIFO's reader that
// goes away (SIGPIPE) or a file size limit that is reached (SIGXFSZ) makes the write fail with
// EPIPE or EFBIG, which is reported with the old file kept, instead of ending the program with
// a temporary left behind. Such a signal raised meanwhile is taken.
class HoldWriteSignals {
 public:
  HoldWriteSignals() {
    sigset_t pending;
    sigemptyset(&held_);
    sigpending(&pending);
    // One already pending is not ours to take.
    for (int s : {SIGPIPE, SIGXFSZ})
      if (!sigismember(&pending, s)) sigaddset(&held_, s);
    active_ = ::pthread_sigmask(SIG_BLOCK, &held_, &saved_) == 0;
  }
  ~HoldWriteSignals() {
    if (!active_) return;
    const int e = errno;  // what the write reports
    const timespec now{0, 0};
    while (::sigtimedwait(&held_, nullptr, &now) > 0) {
    }
    ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    errno = e;
  }

 private:
  sigset_t held_{}, saved_{};
  bool active_ = false;
};

// Makes the content into a sink over the descriptor, with the signals a failed write raises held
// back meanwhile. False with the write's error, or with 0 when the producer gave up by itself;
// whatever else the producer throws reaches the caller, who still holds the descriptor.
bool Produce(int fd, bool temporary, const std::function<bool(ByteSink&)>& produce, int& error) {
  HoldWriteSignals hold;
  try {
    FileSink sink(fd, temporary);
    if (!produce(sink)) return false;
    sink.Flush();
    return true;
  } catch (const WriteFailed& f) {
    error = f.error;
    return false;
  }
}

// A device or a FIFO takes the bytes as they come. A FIFO without a reader is refused at once
// rather than waited on.
bool WriteInPlace(const std::string& target, const std::function<bool(ByteSink&)>& produce) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  bool ok = false;
  int e = 0;
  try {
    ok = Produce(fd, false, produce, e);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0 && ok) return false;
  errno = e;
  return ok;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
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
  return WriteFileFrom(path, [&](ByteSink& sink) {
    sink.Write(bytes);
    return true;
  });
}

bool WriteFileFrom(const std::string& path, const std::function<bool(ByteSink&)>& produce) {
  const std::string target = FinalTarget(path);
  if (target.empty()) return false;
  struct stat st{};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    return WriteInPlace(target, produce);
  }
  // The temporary file beside the target; a link planted under its name is not followed.
  const std::string temp = target + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The new file keeps the permissions of the one it replaces.
  if (exists) ::fchmod(fd, st.st_mode & 07777);
  bool ok = false;
  int e = 0;
  try {
    ok = Produce(fd, true, produce, e);
  } catch (...) {
    // Whatever stopped the content from being made leaves no temporary behind.
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  // On the disk before the rename, so a crash leaves the old file or the new one, never an empty one.
  if (ok && ::fsync(fd) != 0) ok = false, e = errno;
  if (::close(fd) != 0 && ok) ok = false, e = errno;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false, e = errno;
  if (!ok) {
    ::unlink(temp.c_str());
    errno = e;
  }
  return ok;
}

}  // namespace headless
